#include "Correlometer.h"
#include "MeterTestSupport.h"

using namespace meter_test;

namespace
{
constexpr int scale = 2;

class CorrelometerTest : public MeterFixture
{
protected:
    CorrelometerTest()
    {
        setLineWidth (1.0f);
        meter.setBounds (0, 0, 400, 32);
    }

    /** Feeds the pairs in batches, painting after each. A paint may stop at the running
        bound and leave part of a batch, so two batches must fit into the queue.
    */
    float feed (Correlometer& target, std::function<Pair (int)> pairAt, int count)
    {
        constexpr int batch = 4000;

        for (int start = 0; start < count; start += batch)
        {
            for (int i = start; i < juce::jmin (count, start + batch); ++i)
                enqueue (processor.correlometerQueue, pairAt (i));

            paintOnce (target);
        }

        paintOnce (target);
        return target.getCorrelation();
    }

    float feed (std::function<Pair (int)> pairAt, int count)
    {
        return feed (meter, std::move (pairAt), count);
    }

    float feed (Pair pair, int count)
    {
        return feed ([pair] (int) { return pair; }, count);
    }

    /** The accent columns along the bar's middle row, in component x coordinates. */
    juce::Range<float> barSpan()
    {
        const auto image = render (meter, scale);
        const auto y = juce::roundToInt (meter.getBarArea().getCentreY() * scale);
        int first = -1, last = -1;

        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (isAccent (image.getPixelAt (x, y)))
            {
                first = first < 0 ? x : first;
                last = x;
            }
        }

        if (first < 0)
            return {};

        return { (float) first / scale, (float) (last + 1) / scale };
    }

    Correlometer meter { processor };
};

float sine (int i, float period)
{
    return std::sin (juce::MathConstants<float>::twoPi * (float) i / period);
}
} // namespace

//==============================================================================
TEST_F (CorrelometerTest, LayoutOfA400By32Strip)
{
    EXPECT_NEAR (meter.getLeftLabelArea().getWidth(), 53.333f, 1.0e-3f);
    EXPECT_EQ (meter.getLeftLabelArea().getPosition(), juce::Point<float> (0.0f, 0.0f));
    EXPECT_EQ (meter.getLeftLabelArea().getHeight(), 32.0f);

    EXPECT_NEAR (meter.getRightLabelArea().getX(), 346.667f, 1.0e-3f);
    EXPECT_NEAR (meter.getRightLabelArea().getWidth(), 53.333f, 1.0e-3f);

    const auto bar = meter.getBarArea();
    EXPECT_NEAR (bar.getX(), 53.333f, 1.0e-3f);
    EXPECT_NEAR (bar.getY(), 9.143f, 1.0e-3f);
    EXPECT_NEAR (bar.getWidth(), 293.333f, 1.0e-3f);
    EXPECT_NEAR (bar.getHeight(), 13.714f, 1.0e-3f);
    EXPECT_NEAR (meter.getFontHeight(), 24.615f, 1.0e-3f);
    EXPECT_NEAR (meter.getCornerSize(), 2.743f, 1.0e-3f);
}

TEST_F (CorrelometerTest, FreshMeterShowsLabelsAndOutlineButNoBar)
{
    const auto image = render (meter, scale);

    EXPECT_EQ (meter.getCorrelation(), 0.0f);
    EXPECT_TRUE (accentPixels (image).empty());
    EXPECT_GT (countPixels (image, isText), 0);

    // Both labels are drawn: text pixels in each label column.
    const auto textIn = [&image] (juce::Rectangle<float> area)
    {
        return countPixels (image.getClippedImage ((area * (float) scale).toNearestInt()), isText);
    };

    EXPECT_GT (textIn (meter.getLeftLabelArea()), 0);
    EXPECT_GT (textIn (meter.getRightLabelArea()), 0);
}

TEST_F (CorrelometerTest, IdenticalAndOppositeChannelsFillOneHalf)
{
    const auto bar = meter.getBarArea();
    const auto centre = bar.getCentreX();

    EXPECT_EQ (feed ({ 0.5f, 0.5f }, 10000), 1.0f);
    auto span = barSpan();
    EXPECT_NEAR (span.getStart(), centre, 1.0f);
    EXPECT_NEAR (span.getEnd(), bar.getRight(), 1.0f);

    EXPECT_EQ (feed ({ 0.5f, -0.5f }, 10000), -1.0f);
    span = barSpan();
    EXPECT_NEAR (span.getStart(), bar.getX(), 1.0f);
    EXPECT_NEAR (span.getEnd(), centre, 1.0f);
}

TEST_F (CorrelometerTest, HalfCorrelationsDrawAQuarterOfTheBarEachSide)
{
    // Three in-phase pairs to one opposite pair: mean product 0.125 over mean squares 0.25.
    const auto bar = meter.getBarArea();
    const auto quarter = bar.getWidth() / 4.0f;

    EXPECT_EQ (feed ([] (int i) { return Pair { 0.5f, i % 4 == 3 ? -0.5f : 0.5f }; }, 10000), 0.5f);
    auto span = barSpan();
    EXPECT_NEAR (span.getStart(), bar.getCentreX(), 1.0f);
    EXPECT_NEAR (span.getEnd(), bar.getCentreX() + quarter, 1.0f);

    EXPECT_EQ (feed ([] (int i) { return Pair { 0.5f, i % 4 == 3 ? 0.5f : -0.5f }; }, 10000), -0.5f);
    span = barSpan();
    EXPECT_NEAR (span.getStart(), bar.getCentreX() - quarter, 1.0f);
    EXPECT_NEAR (span.getEnd(), bar.getCentreX(), 1.0f);
}

TEST_F (CorrelometerTest, QuietOrSilentChannelsGiveZero)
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
        Correlometer fresh (processor);
        fresh.setBounds (0, 0, 400, 32);

        for (int i = 0; i < 10000; ++i)
        {
            enqueue (processor.correlometerQueue, c.pairAt (i));

            if (i % 5000 == 4999)
                paintOnce (fresh);
        }

        EXPECT_EQ (fresh.getCorrelation(), 0.0f) << c.name;
    }
}

TEST_F (CorrelometerTest, HalfAWindowOfIdenticalPairsAlreadyGivesOne)
{
    EXPECT_EQ (feed ({ 0.5f, 0.5f }, 5000), 1.0f);
}

TEST_F (CorrelometerTest, SilenceAfterALoudPassageReturnsToZero)
{
    // Uneven values, so that the running sums carry rounding residue into the silence.
    const auto loud = feed ([] (int i) { return Pair { 0.9f * sine (i, 97.3f), 0.7f * sine (i + 5, 97.3f) }; }, 30000);
    ASSERT_GT (loud, 0.5f);

    EXPECT_EQ (feed ({ 0.0f, 0.0f }, 10000), 0.0f);
    EXPECT_LT (meter.getLeftWindow().mean, Correlometer::powerThreshold);
    EXPECT_LT (meter.getRightWindow().mean, Correlometer::powerThreshold);
    EXPECT_TRUE (barSpan().isEmpty());
}

TEST_F (CorrelometerTest, QuietAudioAfterALoudPassageShowsItsTrueCorrelation)
{
    // Twenty seconds at 48 kHz of unrelated noise on both channels, then identical quiet ones:
    // one window of them reads true; an absurd level is forgotten one window later, once the
    // window has been summed afresh.
    struct Case
    {
        float peak;
        int quietPairs;
    };

    for (const auto& c : { Case { 5.0f, 10000 }, Case { 10.0f, 10000 }, Case { 1.0e6f, 20000 } })
    {
        SCOPED_TRACE (c.peak);
        Correlometer fresh (processor);
        juce::Random random (42);
        const auto noise = [&] { return c.peak * (2.0f * random.nextFloat() - 1.0f); };

        ASSERT_LT (std::abs (feed (fresh, [&] (int) { return Pair { noise(), noise() }; }, 20 * 48000)), 0.1f);

        const auto identicalQuiet = [] (int i)
        {
            const auto quiet = 0.02f * sine (i, 109.0f);
            return Pair { quiet, quiet };
        };

        feed (fresh, identicalQuiet, c.quietPairs);
        EXPECT_NEAR (fresh.getCorrelation(), 1.0f, 1.0e-4f);
    }
}

TEST_F (CorrelometerTest, HugeButAcceptedLevelsKeepTheirCorrelation)
{
    // Mean squares far beyond the square root of the largest float: their product would overflow.
    const Pair cases[] = { { 1.0e10f, 1.0e10f }, { 1.0e14f, -1.0e14f }, { 1.0e15f, 1.0e15f } };

    for (const auto& pair : cases)
    {
        Correlometer fresh (processor);
        EXPECT_EQ (feed (fresh, [pair] (int) { return pair; }, 10000), pair.second > 0.0f ? 1.0f : -1.0f) << pair.first;
    }
}

TEST_F (CorrelometerTest, AQuotientJustBeyondOneIsClampedToTheEnd)
{
    // Half a window of equal levels: each mean is 0.125, whose root squared in single precision
    // falls just short of it, so the quotient comes out a little beyond +1 or -1.
    for (const auto sign : { 1.0f, -1.0f })
    {
        Correlometer fresh (processor);
        fresh.setBounds (meter.getBounds());
        enqueue (processor.correlometerQueue, { 0.5f, sign * 0.5f }, 5000);
        paintOnce (fresh);

        const auto a = fresh.getLeftWindow().mean;
        const auto b = fresh.getRightWindow().mean;
        ASSERT_GT (std::abs (fresh.getCrossWindow().mean / (std::sqrt (a) * std::sqrt (b))), 1.0f) << sign;

        EXPECT_EQ (fresh.getCorrelation(), sign) << sign;

        const auto image = render (fresh, scale);
        const auto bar = fresh.getBarArea();
        const auto y = juce::roundToInt (bar.getCentreY() * scale);
        const auto end = sign > 0.0f ? bar.getRight() : bar.getX();
        EXPECT_TRUE (isAccent (image.getPixelAt ((int) ((end - sign * 1.5f) * scale), y))) << sign;
        EXPECT_FALSE (isAccent (image.getPixelAt ((int) ((end + sign * 1.5f) * scale), y))) << sign;
    }
}

TEST_F (CorrelometerTest, EmptyQueueLeavesEverythingAsItWas)
{
    feed ({ 0.5f, 0.25f }, 1234);
    const auto correlation = meter.getCorrelation();
    const auto crossSum = meter.getCrossWindow().sum;
    const auto front = meter.getLeftWindow().values.front();

    paintOnce (meter);

    EXPECT_EQ (meter.getCorrelation(), correlation);
    EXPECT_EQ (meter.getCrossWindow().sum, crossSum);
    EXPECT_EQ (meter.getLeftWindow().values.front(), front);
    EXPECT_EQ (meter.getDrainCounter(), 1234);
}

TEST_F (CorrelometerTest, WindowsHoldTheLastTenThousandValues)
{
    feed ([] (int i) { return Pair { (float) i, 1.0f }; }, 10003);

    const auto& cross = meter.getCrossWindow();
    ASSERT_EQ (cross.values.size(), 10000u);
    EXPECT_EQ (cross.values.front(), 3.0f);
    EXPECT_EQ (cross.values[9999], 10002.0f);
    EXPECT_EQ (meter.getRightWindow().sum, 10000.0f);
    EXPECT_EQ (meter.getRightWindow().mean, 1.0f);
}

TEST_F (CorrelometerTest, OnePaintNeverTakesMoreThanTheRunningBound)
{
    checkDrainBound (meter, processor.correlometerQueue, { 0.5f, 0.5f });
    EXPECT_EQ (meter.getCorrelation(), 1.0f);
}

TEST_F (CorrelometerTest, NonFinitePairsCountAsSilenceAndNeverPoisonTheMeter)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const Pair bad[] = { { nan, 0.5f }, { 0.5f, nan }, { inf, 0.5f }, { -inf, inf }, { 1.0e30f, 1.0e30f }, { 3.0e38f, -3.0e38f } };

    ASSERT_EQ (feed ({ 0.5f, 0.5f }, 10000), 1.0f);

    for (const auto& pair : bad)
        enqueue (processor.correlometerQueue, pair);

    paintOnce (meter);

    for (const auto* window : { &meter.getCrossWindow(), &meter.getLeftWindow(), &meter.getRightWindow() })
        EXPECT_TRUE (std::isfinite (window->sum));

    EXPECT_TRUE (std::isfinite (meter.getCorrelation()));

    // A long run of garbage reads as silence; one window of real audio shows its true correlation.
    EXPECT_EQ (feed ({ nan, nan }, 20000), 0.0f);
    EXPECT_EQ (feed ({ 0.5f, -0.5f }, 10000), -1.0f);

    feed (Pair { inf, -inf }, 3);
    EXPECT_EQ (feed ({ 0.25f, 0.25f }, 10000), 1.0f);
    EXPECT_NEAR (barSpan().getEnd(), meter.getBarArea().getRight(), 1.0f);
}
