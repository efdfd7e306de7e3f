#pragma once

namespace QN
{

/** size / divisor for a length the kit lays out or draws with (a margin, a corner, a stroke, a
    font height). A zero or tiny divisor gives a bounded length and a NaN gives 0, never an
    infinity or a NaN, so that neither integer conversions nor the rasteriser's fixed-point
    arithmetic can overflow.
*/
inline float boundedShare (float size, float divisor) noexcept
{
    const auto quotient = size / divisor;

    if (std::isnan (quotient))
        return 0.0f;

    constexpr auto limit = 1.0e6f;
    return juce::jlimit (-limit, limit, quotient);
}

/** size / divisor, truncated toward zero as the kit's proportional layouts do, and bounded as
    boundedShare is.
*/
inline int truncatedShare (float size, float divisor) noexcept
{
    return (int) boundedShare (size, divisor);
}

} // namespace QN
