#pragma once

namespace QN
{

/** size / divisor, truncated toward zero as the kit's proportional layouts do. A zero or tiny
    divisor gives a bounded share (and a NaN gives 0) instead of an undefined float-to-int
    conversion.
*/
inline int truncatedShare (float size, float divisor) noexcept
{
    const auto quotient = size / divisor;

    if (std::isnan (quotient))
        return 0;

    constexpr auto limit = 1.0e8f;
    return (int) juce::jlimit (-limit, limit, quotient);
}

} // namespace QN
