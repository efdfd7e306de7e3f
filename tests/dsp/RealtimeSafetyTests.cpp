/*
 * Makes sure the allocation and lock counters see real events, then drives processBlock across
 * sample rates, channel counts and block sizes and requires every call to allocate nothing and
 * take no lock. The first test expects exactly three allocations and one lock inside a counted
 * scope. The second sets the noise, width and bass-mono parameters, changes a cut on some blocks
 * and sets bypass on the 7-sample block. Both skip when counting is unavailable.
 */
#include <gtest/gtest.h>

#include "ChainTestHost.h"
#include "common/AllocationCounter.h"

#include <cstdlib>

using namespace ChainTest;

//==============================================================================
TEST (RealtimeSafety, CountersSeeAllocationsAndLocks)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting needs the wrapped, unsanitised test build";

    juce::CriticalSection lock;
    std::vector<float> grown;
    std::unique_ptr<int> owned;
    // Called through a volatile pointer so that the compiler cannot move the call out of the scope.
    void* (*volatile allocate) (size_t) = std::malloc;
    void* raw = nullptr;
    std::size_t seenAllocations = 0, seenLocks = 0;

    {
        ScopedAllocationCounter scope;
        // These are the three expected allocations: make_unique, resizing the empty vector, and
        // the malloc through the pointer. The ScopedLock is the one lock.
        owned = std::make_unique<int> (3);
        grown.resize (1000);
        raw = allocate (100);
        const juce::ScopedLock held (lock);
        // The fence is a compiler barrier, so the counts cannot be read before the calls above
        // them.
        std::atomic_signal_fence (std::memory_order_seq_cst);
        seenAllocations = scope.getCount();
        seenLocks = scope.getLockCount();
    }

    EXPECT_EQ (seenAllocations, 3u);
    EXPECT_EQ (seenLocks, 1u);
    // The malloc'd block is freed only after the counted scope has closed.
    std::free (raw);
}

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocks)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting needs the wrapped, unsanitised test build";

    for (const auto rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        for (const auto channels : { 1, 2 })
        {
            Host host (rate, channels, 4096);
            host.set ("noiseMidAmt", 0.8f);
            host.set ("noiseSideAmt", 0.6f);
            host.set ("stereoize", 0.5f);
            host.set ("width", 0.8f);
            host.set ("widthAutoGain", 1.0f);
            host.set ("bassMono", 1.0f);

            auto input = makeNoise (channels, 8192, 0.5f);
            juce::MidiBuffer midi;
            int block = 0;

            // Long enough to fill the meter queues, so that the refusing path runs too.
            for (const auto size : { 0, 1, 7, 64, 512, 4096, 8192, 8192 })
            {
                // The buffer only wraps the noise input's channels, and it is built before the
                // counter opens.
                juce::AudioBuffer<float> buffer (input.getArrayOfWritePointers(), channels, size);

                // A cut change on some blocks retunes the noise filters inside the call.
                host.set ("noiseMidLowCut", (float) (block++ % 3) * 0.1f);
                host.set ("bypassAll", size == 7 ? 1.0f : 0.0f);

                // The counter opens just before processBlock, so the parameter changes above are
                // not counted.
                ScopedAllocationCounter scope;
                host.processor.processBlock (buffer, midi);
                ASSERT_EQ (scope.getCount(), 0u) << rate << " Hz, " << channels << " channels, " << size << " samples";
                ASSERT_EQ (scope.getLockCount(), 0u) << rate << " Hz, " << channels << " channels, " << size << " samples";
            }
        }
    }
}
