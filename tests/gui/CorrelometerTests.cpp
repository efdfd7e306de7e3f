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
        lineWidths.set (1.0f);
        meter.setBounds (0, 0, 400, 32);
    }

    /** Feeds the pairs in batches, painting after each. A paint may stop at the running
        bound and leave part of a batch, so two batches must fit into the queue.
    */
    float feed (std::function<Pair (int)> pairAt, int count)
    {
        constexpr int batch = 4000;

        for (int start = 0; start < count; start += batch)
        {
            for (int i = start; i < juce::jmin (count, start + batch); ++i)
                enqueue (processor.correlometerQueue, pairAt (i));

            paintOnce (meter);
        }

        paintOnce (meter);
        return meter.getCorrelation();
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

    Correlometer meter { processor, lineWidths };
};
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

TEST_F (CorrelometerTest, AFullCorrelationReachesTheEndOfTheBarAndNoFurther)
{
    // Half a window of equal levels, whose quotient comes out a little beyond +1 or -1 before the
    // estimator limits it.
    for (const auto sign : { 1.0f, -1.0f })
    {
        Correlometer fresh (processor, lineWidths);
        fresh.setBounds (meter.getBounds());
        enqueue (processor.correlometerQueue, { 0.5f, sign * 0.5f }, 5000);
        paintOnce (fresh);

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
    // More than a window, with opposite pairs at its oldest end: any pair that entered it would
    // push one of them out and change the reading.
    const auto correlation = feed ([] (int i) { return Pair { 0.5f, i < 5000 ? -0.5f : 0.5f }; }, 11234);
    ASSERT_NEAR (correlation, 0.2468f, 1.0e-4f);

    paintOnce (meter);

    EXPECT_EQ (meter.getCorrelation(), correlation);
    EXPECT_EQ (meter.getDrainCounter(), 11234);
}

TEST_F (CorrelometerTest, OnePaintNeverTakesMoreThanTheRunningBound)
{
    checkDrainBound (meter, processor.correlometerQueue, { 0.5f, 0.5f });
    EXPECT_EQ (meter.getCorrelation(), 1.0f);
}
