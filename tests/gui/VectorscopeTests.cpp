/*
 * Checks the vectorscope's layout, frame length, point storage and drawing by rendering it at four
 * times its size and finding its accent-coloured dot pixels. Pairs go in through the processor's
 * vectorscope queue and are taken out during paint into a write buffer; once a whole frame is
 * written, it becomes the drawn read buffer. Drawing needs prepare() first, which takes the frame
 * length from the processor's sample rate and the refresh rate. The constants below tie a pair's
 * mid and side values to the image pixel where its dot should land.
 */
#include "MeterTestSupport.h"
#include "Vectorscope.h"

using namespace meter_test;

namespace
{
// At 200 × 200 with stroke width 4 the scope's area is (2, 2, 196, 196); images are drawn 4× larger.
constexpr int size = 200;
// Image pixels per component pixel, passed to every render.
constexpr int scale = 4;
constexpr float areaOrigin = 2.0f;
constexpr float areaHalf = 98.0f;

/** Where the dot of a pair has its top-left corner, in image pixels. */
juce::Point<float> dotCorner (float mid, float side)
{
    // Side runs left to right and mid top to bottom, each from -1 to 1 across the area; for
    // example mid 0.5 gives y = 4 * (2 + 1.5 * 98) = 596.
    return { scale * (areaOrigin + (side + 1.0f) * areaHalf), scale * (areaOrigin + (mid + 1.0f) * areaHalf) };
}

class VectorscopeTest : public MeterFixture
{
protected:
    // A stroke width of 4 at 200 × 200 gives the area that areaOrigin and areaHalf describe.
    VectorscopeTest()
    {
        // A stroke of 4 insets the area by 2, matching areaOrigin.
        lineWidths.set (4.0f);
        scope.setBounds (0, 0, size, size);
    }

    /** Fills exactly one frame, so that it becomes the one drawn. */
    void fillFrame (std::function<Pair (int)> pairAt)
    {
        // Needs a prepared scope, since an unprepared one has no points and the loop then adds
        // nothing.
        for (int i = 0; i < scope.getNumPoints(); ++i)
            enqueue (processor.vectorscopeQueue, pairAt (i));
    }

    /** A new scope, prepared at 60 Hz, whose whole first frame is one repeated pair, drawn at `scale`. */
    juce::Image renderFreshFrameOf (Pair pair)
    {
        // A new scope each time, so no frame from an earlier case can still be the one drawn.
        Vectorscope fresh (processor, lineWidths);
        fresh.setBounds (0, 0, size, size);
        fresh.prepare (60);

        for (int i = 0; i < fresh.getNumPoints(); ++i)
            enqueue (processor.vectorscopeQueue, pair);

        return render (fresh, scale);
    }

    // Built from the fixture's processor and lineWidths, which the base class sets up first.
    Vectorscope scope { processor, lineWidths };
};
} // namespace

//==============================================================================
TEST_F (VectorscopeTest, LayoutInsetsTheCircleByHalfTheStroke)
{
    struct Case
    {
        int size;
        float lineWidth;
        juce::Rectangle<float> area;
        float dotSize;
    };

    // Each dot size is 0.005 of the area's width: 196 gives 0.98 and 399 gives 1.995; a 3-pixel
    // scope has a stroke wider than itself, so both collapse to zero.
    const Case cases[] = {
        { 200, 4.0f, { 2.0f, 2.0f, 196.0f, 196.0f }, 0.98f },
        { 400, 1.0f, { 0.5f, 0.5f, 399.0f, 399.0f }, 1.995f },
        { 3, 4.0f, { 2.0f, 2.0f, 0.0f, 0.0f }, 0.0f },
    };

    for (const auto& c : cases)
    {
        lineWidths.set (c.lineWidth);
        scope.setBounds (0, 0, c.size, c.size);

        EXPECT_EQ (scope.getScopeArea(), c.area) << c.size;
        EXPECT_FLOAT_EQ (scope.getDotSize(), c.dotSize) << c.size;
    }
}

TEST_F (VectorscopeTest, FrameLengthFollowsSampleAndRefreshRates)
{
    struct Case
    {
        double sampleRate;
        int refreshRate;
        int numPoints;
    };

    // Each count is the sample rate over the refresh rate taken to a whole number, such as 48000 /
    // 144 = 333.3 giving 333.
    const Case cases[] = { { 44100.0, 60, 735 }, { 48000.0, 144, 333 }, { 44100.0, 144, 306 }, { 192000.0, 30, 6400 } };

    for (const auto& c : cases)
    {
        // prepare() reads the rate the processor was prepared at.
        processor.prepareToPlay (c.sampleRate, 512);
        scope.prepare (c.refreshRate);

        EXPECT_TRUE (scope.isPrepared());
        EXPECT_EQ (scope.getNumPoints(), c.numPoints);
        // Both buffers are sized to the frame length.
        EXPECT_EQ (scope.getReadPoints().size(), (size_t) c.numPoints);
        EXPECT_EQ (scope.getWritePoints().size(), (size_t) c.numPoints);
    }
}

TEST_F (VectorscopeTest, BeforePrepareOnlyTheCircleIsDrawnAndTheQueueKeepsItsPairs)
{
    enqueue (processor.vectorscopeQueue, { 0.1f, 0.2f }, 50);

    const auto image = render (scope, scale);

    // No accent pixels means no dots, while text-coloured pixels show the outline still drawn.
    EXPECT_TRUE (accentPixels (image).empty());
    EXPECT_GT (countPixels (image, isText), 0);
    EXPECT_EQ (scope.getDrainCounter(), 0);
    // Nothing was taken out, so all 50 pairs are still waiting.
    EXPECT_EQ (drainAndCount (processor.vectorscopeQueue), 50);
}

TEST_F (VectorscopeTest, PointCountBelowOneNeverStoresOrDrawsPairs)
{
    scope.prepare (60);
    ASSERT_TRUE (scope.isPrepared());

    // Fewer samples per second than frames, and a rate of zero: no slot to fill in either case.
    for (const auto refreshRate : { 144, 0 })
    {
        // At 100 Hz a refresh rate of 144 gives 0.69 points per frame, under one.
        processor.editorSampleRate.store (100.0f);
        scope.prepare (refreshRate);

        EXPECT_FALSE (scope.isPrepared());
        EXPECT_EQ (scope.getNumPoints(), 0);
        EXPECT_TRUE (scope.getReadPoints().empty());

        enqueue (processor.vectorscopeQueue, { 0.1f, 0.2f }, 20);
        const auto image = render (scope, scale);

        EXPECT_TRUE (accentPixels (image).empty());
        EXPECT_GT (countPixels (image, isText), 0);
        EXPECT_EQ (drainAndCount (processor.vectorscopeQueue), 20);
    }

    // A usable rate later brings the scope back.
    processor.editorSampleRate.store (44100.0f);
    scope.prepare (60);
    EXPECT_TRUE (scope.isPrepared());
    // 44100 / 60 = 735 once a usable rate is back.
    EXPECT_EQ (scope.getNumPoints(), 735);
}

TEST_F (VectorscopeTest, AfterPrepareWithNothingQueuedEveryDotSitsAtTheCentre)
{
    scope.prepare (60);

    // Two paints, so the result holds for the first and a repeated paint.
    for (int paint = 0; paint < 2; ++paint)
    {
        const auto dots = boundsOf (accentPixels (render (scope, scale)));
        const auto corner = dotCorner (0.0f, 0.0f).toInt();

        ASSERT_FALSE (dots.isEmpty());
        EXPECT_NEAR (dots.getX(), corner.x, 1);
        EXPECT_NEAR (dots.getY(), corner.y, 1);
        // A dot is about 0.98 × 4 ≈ 4 image pixels across, so the bounds stay near one dot.
        EXPECT_LE (dots.getWidth(), 5);
        EXPECT_LE (dots.getHeight(), 5);
    }

    // The drawn points were zero from prepare, not taken from the queue.
    EXPECT_EQ (scope.getWriteIndex(), 0);
    EXPECT_EQ (scope.getDrainCounter(), 0);
}

TEST_F (VectorscopeTest, DotsLieInsideTheUnitCircleWithMidDownAndSideRight)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float mid, side;
        bool drawn;
    };

    // The last four lie on or outside the unit circle or are not finite: 0.9² + 0.5² = 1.06.
    const Case cases[] = {
        { 0.6f, 0.7f, true },
        { 0.5f, 0.0f, true },   // below the centre
        { -0.5f, 0.0f, true },  // above
        { 0.0f, 0.5f, true },   // right
        { 0.0f, -0.5f, true },  // left
        { 1.0f, 0.0f, false },
        { 0.9f, 0.5f, false },
        { nan, 0.0f, false },
        { 0.0f, inf, false },
    };

    for (const auto& c : cases)
    {
        const auto dots = boundsOf (accentPixels (renderFreshFrameOf ({ c.mid, c.side })));
        SCOPED_TRACE (juce::String (c.mid) + ", " + juce::String (c.side));

        if (! c.drawn)
        {
            EXPECT_TRUE (dots.isEmpty());
            continue;
        }

        const auto corner = dotCorner (c.mid, c.side);
        ASSERT_FALSE (dots.isEmpty());
        EXPECT_NEAR (dots.getX(), corner.x, 1.0f);
        EXPECT_NEAR (dots.getY(), corner.y, 1.0f);
    }
}

TEST_F (VectorscopeTest, LeftRightAndMonoSignalsLieOnTheirLines)
{
    // (name, left gain, right gain, sign relating the offsets from the centre: dx = sign * dy; 0 = vertical)
    struct Case
    {
        const char* name;
        float leftGain, rightGain;
        int sign;
    };

    // Mid is (L + R) / √2 and side (L − R) / √2, so left alone gives side = mid, right alone side
    // = −mid, and mono side = 0.
    const Case cases[] = { { "left only", 1.0f, 0.0f, 1 }, { "right only", 0.0f, 1.0f, -1 }, { "mono", 1.0f, 1.0f, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Vectorscope fresh (processor, lineWidths);
        fresh.setBounds (0, 0, size, size);
        fresh.prepare (60);

        const auto n = fresh.getNumPoints();

        for (int i = 0; i < n; ++i)
        {
            // One sine cycle over the frame, at 0.6 so each pair stays inside the circle.
            const auto s = 0.6f * std::sin (juce::MathConstants<float>::twoPi * (float) i / (float) n);
            const auto left = c.leftGain * s;
            const auto right = c.rightGain * s;
            enqueue (processor.vectorscopeQueue,
                     { (left + right) / juce::MathConstants<float>::sqrt2, (left - right) / juce::MathConstants<float>::sqrt2 });
        }

        // Half a 4-pixel dot past the centre dot's corner, at the middle of the dot.
        const auto centre = dotCorner (0.0f, 0.0f) + juce::Point<float> (2.0f, 2.0f);
        expectDotsOnDiagonal (render (fresh, scale), centre, (float) c.sign);
    }
}

TEST_F (VectorscopeTest, TwoFramesAndTenPairsSwapTwiceAndDrawTheSecondFrame)
{
    scope.prepare (60);
    const auto n = scope.getNumPoints();

    // First frame above the centre, second below, the ten left over to its right.
    fillFrame ([] (int) { return Pair { -0.5f, 0.0f }; });
    // The tiny side offsets mark each slot's index without moving its dot visibly.
    fillFrame ([] (int i) { return Pair { 0.5f, (float) i * 1.0e-6f }; });

    for (int i = 0; i < 10; ++i)
        enqueue (processor.vectorscopeQueue, { 0.0f, 0.5f });

    const auto dots = boundsOf (accentPixels (render (scope, scale)));
    const auto corner = dotCorner (0.5f, 0.0f);

    // Two full frames swapped buffers twice; the ten left over sit at the front of the write
    // buffer.
    EXPECT_EQ (scope.getWriteIndex(), 10);
    EXPECT_EQ (scope.getDrainCounter(), 2 * n + 10);
    EXPECT_NEAR (dots.getX(), corner.x, 1.0f);
    EXPECT_NEAR (dots.getY(), corner.y, 1.0f);
    // A dot from either the first frame or the leftover pairs would make the bounds taller.
    EXPECT_LE (dots.getHeight(), 5);

    const auto& drawn = scope.getReadPoints();
    ASSERT_EQ ((int) drawn.size(), n);

    for (int i = 0; i < n; ++i)
        ASSERT_EQ (drawn[(size_t) i].second, (float) i * 1.0e-6f) << i;

    // The write buffer is the one that held the first frame, so past the ten new pairs its old
    // pairs remain.
    EXPECT_EQ (scope.getWritePoints()[9].second, 0.5f);
    EXPECT_EQ (scope.getWritePoints()[10].first, -0.5f); // the rest of the first frame, not yet overwritten

    // With nothing waiting, the next paint changes nothing.
    paintOnce (scope);
    EXPECT_EQ (scope.getWriteIndex(), 10);
    EXPECT_EQ (scope.getDrainCounter(), 2 * n + 10);
    // The same buffer is drawn, not a new one.
    EXPECT_EQ (&scope.getReadPoints(), &drawn);
    EXPECT_EQ (drawn[5].second, 5.0e-6f);
}

TEST_F (VectorscopeTest, PrepareAgainDropsThePartialFrameAndClearsTheDrawnOne)
{
    scope.prepare (60);
    fillFrame ([] (int) { return Pair { 0.5f, 0.5f }; });
    enqueue (processor.vectorscopeQueue, { 0.1f, 0.1f }, 7);
    paintOnce (scope);
    // The full frame was swapped in, leaving 7 pairs written to the next.
    ASSERT_EQ (scope.getWriteIndex(), 7);

    processor.prepareToPlay (48000.0, 256);
    scope.prepare (144);

    EXPECT_EQ (scope.getNumPoints(), 333);
    EXPECT_EQ (scope.getWriteIndex(), 0);
    // 735 + 7 pairs taken out; prepare() keeps this count though it resets the frame.
    EXPECT_EQ (scope.getDrainCounter(), 742);

    for (const auto& p : scope.getReadPoints())
        ASSERT_TRUE (p.first == 0.0f && p.second == 0.0f);
}

TEST_F (VectorscopeTest, OnePaintNeverTakesMoreThanTheRunningBound)
{
    scope.prepare (60);
    // The bound is checked on a prepared scope at 60 Hz.
    checkDrainBound (scope, processor.vectorscopeQueue, { 0.1f, 0.1f });
}

TEST_F (VectorscopeTest, PairsOnTheCircleItselfAreSkipped)
{
    // A thin outline, so that a dot just inside the top or left edge would show beside it.
    lineWidths.set (0.5f);

    struct Case
    {
        float mid, side;
        bool drawn;
    };

    // A pair at radius exactly 1 is not drawn, while one at 0.99 is.
    const Case cases[] = { { -1.0f, 0.0f, false }, { 0.0f, -1.0f, false }, { -0.99f, 0.0f, true }, { 0.0f, -0.99f, true } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (accentPixels (renderFreshFrameOf ({ c.mid, c.side })).empty(), ! c.drawn) << c.mid << ", " << c.side;
    }
}
