#include <gtest/gtest.h>

#include "dsp/CorrelationEstimator.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <limits>

namespace
{
using Pair = std::pair<float, float>;
constexpr int window = (int) RunningWindow::windowLength;

float push (CorrelationEstimator& estimator, const std::function<Pair (int)>& pairAt, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const auto [left, right] = pairAt (i);
        estimator.push (left, right);
    }

    return estimator.getCorrelation();
}

float push (CorrelationEstimator& estimator, Pair pair, int count)
{
    return push (estimator, [pair] (int) { return pair; }, count);
}

float sine (int i, float period)
{
    return std::sin (juce::MathConstants<float>::twoPi * (float) i / period);
}
} // namespace

//==============================================================================
TEST (CorrelationEstimator, ReadsZeroBeforeAnyPair)
{
    const CorrelationEstimator estimator;
    EXPECT_EQ (estimator.getCorrelation(), 0.0f);
}

TEST (CorrelationEstimator, IdenticalOppositeAndMixedChannels)
{
    struct Case
    {
        const char* name;
        std::function<Pair (int)> pairAt;
        int count;
        float expected;
    };

    // Three in-phase pairs to one opposite pair: mean product 0.125 over mean squares 0.25.
    const Case cases[] = {
        { "identical", [] (int) { return Pair { 0.5f, 0.5f }; }, window, 1.0f },
        { "opposite", [] (int) { return Pair { 0.5f, -0.5f }; }, window, -1.0f },
        { "three to one", [] (int i) { return Pair { 0.5f, i % 4 == 3 ? -0.5f : 0.5f }; }, window, 0.5f },
        { "one to three", [] (int i) { return Pair { 0.5f, i % 4 == 3 ? 0.5f : -0.5f }; }, window, -0.5f },
        { "half a window of identical pairs", [] (int) { return Pair { 0.5f, 0.5f }; }, window / 2, 1.0f },
    };

    for (const auto& c : cases)
    {
        CorrelationEstimator estimator;
        EXPECT_EQ (push (estimator, c.pairAt, c.count), c.expected) << c.name;
    }
}

TEST (CorrelationEstimator, QuietOrSilentChannelsGiveZero)
{
    struct Case
    {
        const char* name;
        std::function<Pair (int)> pairAt;
    };

    const Case cases[] = {
        { "silent right", [] (int i) { return Pair { 0.8f * sine (i, 100.0f), 0.0f }; } },
        { "silent left", [] (int) { return Pair { 0.0f, 0.3f }; } },
        { "level 0.001", [] (int) { return Pair { 0.001f, 0.001f }; } },
    };

    for (const auto& c : cases)
    {
        CorrelationEstimator estimator;
        EXPECT_EQ (push (estimator, c.pairAt, window), 0.0f) << c.name;
    }
}

TEST (CorrelationEstimator, SilenceAfterALoudPassageReturnsToZero)
{
    // Uneven values, so that the running sums carry rounding residue into the silence.
    CorrelationEstimator estimator;
    const auto loud = push (estimator, [] (int i) { return Pair { 0.9f * sine (i, 97.3f), 0.7f * sine (i + 5, 97.3f) }; },
                            3 * window);
    ASSERT_GT (loud, 0.5f);

    EXPECT_EQ (push (estimator, { 0.0f, 0.0f }, window), 0.0f);
}

TEST (CorrelationEstimator, QuietAudioAfterALoudPassageShowsItsTrueCorrelation)
{
    // Twenty seconds at 48 kHz of unrelated noise on both channels, then identical quiet ones:
    // one window of them reads true; an absurd level is forgotten one window later, once the
    // window has been summed afresh.
    struct Case
    {
        float peak;
        int quietPairs;
    };

    for (const auto& c : { Case { 5.0f, window }, Case { 10.0f, window }, Case { 1.0e6f, 2 * window } })
    {
        SCOPED_TRACE (c.peak);
        CorrelationEstimator estimator;
        juce::Random random (42);
        const auto noise = [&] { return c.peak * (2.0f * random.nextFloat() - 1.0f); };

        ASSERT_LT (std::abs (push (estimator, [&] (int) { return Pair { noise(), noise() }; }, 20 * 48000)), 0.1f);

        const auto identicalQuiet = [] (int i)
        {
            const auto quiet = 0.02f * sine (i, 109.0f);
            return Pair { quiet, quiet };
        };

        EXPECT_NEAR (push (estimator, identicalQuiet, c.quietPairs), 1.0f, 1.0e-4f);
    }
}

TEST (CorrelationEstimator, HugeButAcceptedLevelsKeepTheirCorrelation)
{
    // Mean squares far beyond the square root of the largest float: their product would overflow.
    const Pair cases[] = { { 1.0e10f, 1.0e10f }, { 1.0e14f, -1.0e14f }, { 1.0e15f, 1.0e15f } };

    for (const auto& pair : cases)
    {
        CorrelationEstimator estimator;
        EXPECT_EQ (push (estimator, pair, window), pair.second > 0.0f ? 1.0f : -1.0f) << pair.first;
    }
}

TEST (CorrelationEstimator, AQuotientJustBeyondOneIsLimitedToTheEnd)
{
    // Half a window of equal levels: each mean is 0.125, whose root squared in single precision
    // falls just short of it, so the quotient comes out a little beyond +1 or -1.
    const auto mean = 0.125f;
    ASSERT_GT (mean / (std::sqrt (mean) * std::sqrt (mean)), 1.0f);

    for (const auto sign : { 1.0f, -1.0f })
    {
        CorrelationEstimator estimator;
        EXPECT_EQ (push (estimator, { 0.5f, sign * 0.5f }, window / 2), sign) << sign;
    }
}

TEST (CorrelationEstimator, ReadsTheLastTenThousandPairsOnly)
{
    // After a window of identical pairs, opposite ones take over: one identical pair left reads
    // (1 - 9,999) / 10,000, and the reading is -1 once the last of them has left.
    struct Case
    {
        int oppositePairs;
        float expected;
    };

    for (const auto& c : { Case { window - 1, (float) (2 - window) / (float) window }, Case { window, -1.0f } })
    {
        CorrelationEstimator estimator;
        push (estimator, { 0.5f, 0.5f }, window);
        EXPECT_NEAR (push (estimator, { 0.5f, -0.5f }, c.oppositePairs), c.expected, 1.0e-6f) << c.oppositePairs;
    }
}

TEST (CorrelationEstimator, NonFinitePairsCountAsSilenceAndNeverPoisonIt)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const Pair bad[] = { { nan, 0.5f }, { 0.5f, nan }, { inf, 0.5f }, { -inf, inf }, { 1.0e30f, 1.0e30f }, { 3.0e38f, -3.0e38f } };

    CorrelationEstimator estimator;
    ASSERT_EQ (push (estimator, { 0.5f, 0.5f }, window), 1.0f);

    for (const auto& [left, right] : bad)
        estimator.push (left, right);

    EXPECT_TRUE (std::isfinite (estimator.getCorrelation()));

    // A long run of garbage reads as silence; one window of real audio shows its true correlation.
    EXPECT_EQ (push (estimator, { nan, nan }, 2 * window), 0.0f);
    EXPECT_EQ (push (estimator, { 0.5f, -0.5f }, window), -1.0f);

    push (estimator, { inf, -inf }, 3);
    EXPECT_EQ (push (estimator, { 0.25f, 0.25f }, window), 1.0f);
}
