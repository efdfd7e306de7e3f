#include "Correlometer.h"
#include "MeterTestSupport.h"
#include "Vectorscope.h"
#include "common/AllocationCounter.h"

using namespace meter_test;

namespace
{
/** Allocations made by one paint of the component into a fresh image. */
size_t allocationsOfPaint (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);

    ScopedAllocationCounter counter;
    component.paintEntireComponent (g, true);
    return counter.getCount();
}

using MeterAllocationTest = MeterFixture;
} // namespace

// Drawing itself goes through juce::Graphics, whose fillEllipse and drawEllipse build a path per
// shape; what must not allocate is everything of ours: draining thousands of pairs has to cost
// exactly what an empty queue costs.
TEST_F (MeterAllocationTest, DrainingTheQueueAllocatesNothing)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting needs the wrapped, unsanitised test build";

    lineWidths.set (4.0f);

    Vectorscope scope (processor, lineWidths);
    scope.setBounds (0, 0, 200, 200);
    scope.prepare (60);

    Correlometer meter (processor, lineWidths);
    meter.setBounds (0, 0, 400, 32);

    // Warm the framework's caches (typeface, glyph layouts) first.
    allocationsOfPaint (scope);
    allocationsOfPaint (meter);

    const auto idleScope = allocationsOfPaint (scope);
    const auto idleMeter = allocationsOfPaint (meter);

    for (int i = 0; i < 9000; ++i)
    {
        const auto s = 0.5f * std::sin ((float) i * 0.01f);
        enqueue (processor.vectorscopeQueue, { s * 0.3f, s * 0.4f });
        enqueue (processor.correlometerQueue, { s, s });
    }

    // Every drained frame lies inside the circle, so both paints draw the same number of dots.
    EXPECT_EQ (allocationsOfPaint (scope), idleScope);
    EXPECT_EQ (allocationsOfPaint (meter), idleMeter);
    EXPECT_EQ (scope.getDrainCounter(), 9000);
    EXPECT_EQ (meter.getDrainCounter(), 9000);
}

TEST (AllocationCounter, CountsOnlyInsideItsScope)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting needs the wrapped, unsanitised test build";

    auto outside = std::make_unique<int> (1);

    ScopedAllocationCounter counter;
    EXPECT_EQ (counter.getCount(), 0u);

    auto inside = std::make_unique<std::vector<int>> (100);
    EXPECT_EQ (counter.getCount(), 2u);
    EXPECT_EQ (inside->size(), 100u);
    EXPECT_EQ (*outside, 1);
}
