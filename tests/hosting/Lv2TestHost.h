#pragma once

#include <juce_core/juce_core.h>

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <map>
#include <string>

namespace HostingTests
{

/** The URID map that a host hands a plug-in: each URI gets a number of its own. */
class UridMap
{
public:
    LV2_URID operator() (const char* uri) { return map (&ids, uri); }

    LV2_URID_Map feature { &ids, map };

private:
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& known = *static_cast<std::map<std::string, LV2_URID>*> (handle);
        return known.emplace (uri, (LV2_URID) known.size() + 1).first->second;
    }

    std::map<std::string, LV2_URID> ids;
};

} // namespace HostingTests
