#include <gtest/gtest.h>

#include <QN_Components/QN_Components.h>

namespace
{
constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
constexpr auto inf = std::numeric_limits<float>::infinity();

TEST (Layout, LengthsAreTheQuotientWithinBounds)
{
    const struct
    {
        float size, divisor, length;
        int pixels;
    } cases[] {
        { 400.0f, 40.0f, 10.0f, 10 },
        { 126.0f, 5.2f, 126.0f / 5.2f, 24 },
        { -90.0f, 4.0f, -22.5f, -22 },
        { 0.0f, 3.0f, 0.0f, 0 },
        // A divisor that is not a positive finite number gives nothing at all.
        { 400.0f, 0.0f, 0.0f, 0 },
        { 400.0f, -0.0f, 0.0f, 0 },
        { 400.0f, -8.0f, 0.0f, 0 },
        { 400.0f, nan, 0.0f, 0 },
        { 400.0f, inf, 0.0f, 0 },
        { 400.0f, -inf, 0.0f, 0 },
        { 0.0f, 0.0f, 0.0f, 0 },
        // Any other quotient: NaN as 0, the rest within a million pixels either way.
        { nan, 2.0f, 0.0f, 0 },
        { inf, 2.0f, 1.0e6f, 1000000 },
        { -inf, 2.0f, -1.0e6f, -1000000 },
        { 400.0f, 1.0e-30f, 1.0e6f, 1000000 },
        { -400.0f, 1.0e-30f, -1.0e6f, -1000000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.size) + " / " + juce::String (c.divisor));
        EXPECT_EQ (QN::lengthDividedBy (c.size, c.divisor), c.length);
        EXPECT_EQ (QN::pixelsDividedBy (c.size, c.divisor), c.pixels);
    }
}
} // namespace
