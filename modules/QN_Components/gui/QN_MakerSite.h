#pragma once

namespace QN
{

/** The maker's web site: the logo's home-page link opens it as it stands, and every other page the
    kit links to (bug report, version check) is a path below it.
*/
inline constexpr char makerSiteAddress[] = "https://quarnel.com";

} // namespace QN
