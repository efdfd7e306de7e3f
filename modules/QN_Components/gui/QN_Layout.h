#pragma once

namespace QN
{

/** The length size / divisor, for a length the kit lays out or draws with (a margin, a corner, a
    stroke, a font height). A divisor that is not a positive finite number gives 0, as does a NaN
    size; any other quotient is kept within ±1e6, so that neither integer conversions nor the
    rasteriser's fixed-point arithmetic can overflow.
*/
inline float lengthDividedBy (float size, float divisor) noexcept
{
    if (! (divisor > 0.0f && std::isfinite (divisor)))
        return 0.0f;

    const auto quotient = size / divisor;

    if (std::isnan (quotient))
        return 0.0f;

    constexpr auto limit = 1.0e6f;
    return juce::jlimit (-limit, limit, quotient);
}

/** lengthDividedBy in whole pixels, truncated toward zero as the kit's proportional layouts do. */
inline int pixelsDividedBy (float size, float divisor) noexcept
{
    return (int) lengthDividedBy (size, divisor);
}

} // namespace QN
