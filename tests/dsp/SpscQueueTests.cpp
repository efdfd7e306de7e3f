/*
 * Tests the block-based single-producer single-consumer queue with pairs (i, −i), so each element
 * shows its index and whether it arrived whole. The tests cover an empty queue, the first
 * 512-element block boundary, a total capacity of exactly 9198, and when freed room becomes usable
 * again. They also cover order across many passes of the ring and, with two threads, that only
 * refused elements go missing.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"

#include <thread>

namespace
{
using Pair = QELMAudioProcessor::VectorscopeDataType;
using Queue = SpscQueue<Pair>;

Pair pairFor (int i) { return { (float) i, (float) -i }; }

bool isPairFor (const Pair& p, int i) { return p.first == (float) i && p.second == (float) -i; }
} // namespace

TEST (SpscQueue, EmptyQueueRefusesDequeueAndLeavesTheArgument)
{
    Queue queue;
    EXPECT_EQ (queue.getBlockCapacity(), 512u);

    Pair out { 7.0f, 8.0f };
    EXPECT_FALSE (queue.tryDequeue (out));
    EXPECT_EQ (out.first, 7.0f);
    EXPECT_EQ (out.second, 8.0f);

    ASSERT_TRUE (queue.tryEnqueue (pairFor (1)));
    ASSERT_TRUE (queue.tryDequeue (out));
    EXPECT_TRUE (isPairFor (out, 1));
    EXPECT_FALSE (queue.tryDequeue (out));
    EXPECT_TRUE (isPairFor (out, 1));
}

TEST (SpscQueue, TheFirstBlockBoundaryKeepsOrder)
{
    Queue queue;

    for (int i = 1; i <= 512; ++i)
        ASSERT_TRUE (queue.tryEnqueue (pairFor (i)));

    Pair out;

    for (int i = 1; i <= 512; ++i)
    {
        ASSERT_TRUE (queue.tryDequeue (out));
        ASSERT_TRUE (isPairFor (out, i)) << i;
    }

    EXPECT_FALSE (queue.tryDequeue (out));
}

TEST (SpscQueue, HoldsExactly9198AndRefillsOnlyAfterTheConsumerMovesOn)
{
    Queue queue;
    int next = 0;

    // Exactly 9198 enqueues succeed, and the next one is refused.
    for (; next < 9198; ++next)
        ASSERT_TRUE (queue.tryEnqueue (pairFor (next))) << next;

    EXPECT_FALSE (queue.tryEnqueue (pairFor (-1)));

    Pair out;
    ASSERT_TRUE (queue.tryDequeue (out));
    EXPECT_TRUE (isPairFor (out, 0));

    // The freed slot lies in the block the consumer still reads.
    EXPECT_FALSE (queue.tryEnqueue (pairFor (-1)));

    // This reads elements 1 to 510. Element 511, the last of the first block, is still unread, so
    // the producer stays refused.
    for (int i = 1; i < 511; ++i)
    {
        ASSERT_TRUE (queue.tryDequeue (out));
        ASSERT_TRUE (isPairFor (out, i));
    }

    EXPECT_FALSE (queue.tryEnqueue (pairFor (-1)));

    // Reading element 511 finishes the first block. After that, exactly 511 more enqueues succeed
    // on top of the 8686 still held, and the next one is refused.
    ASSERT_TRUE (queue.tryDequeue (out));
    EXPECT_TRUE (isPairFor (out, 511));

    for (int i = 0; i < 511; ++i, ++next)
        ASSERT_TRUE (queue.tryEnqueue (pairFor (next))) << i;

    EXPECT_FALSE (queue.tryEnqueue (pairFor (-1)));

    // The refused elements were never stored: everything else comes out in order.
    for (int i = 512; i < next; ++i)
    {
        ASSERT_TRUE (queue.tryDequeue (out));
        ASSERT_TRUE (isPairFor (out, i)) << i;
    }

    EXPECT_FALSE (queue.tryDequeue (out));
}

TEST (SpscQueue, OrderHoldsAcrossManyPassesOfTheRing)
{
    Queue queue;
    int written = 0, read = 0;
    Pair out;

    // Uneven bursts so that both sides stop at every kind of position in a block.
    for (int round = 0; round < 400; ++round)
    {
        // The burst runs from 1 to 3000 and the take from 1 to 3200. Refused enqueues do not
        // advance written, so the accepted values stay consecutive.
        const auto burst = 1 + (round * 977) % 3000;

        for (int i = 0; i < burst; ++i)
            if (queue.tryEnqueue (pairFor (written)))
                ++written;

        const auto take = 1 + (round * 613) % 3200;

        for (int i = 0; i < take && queue.tryDequeue (out); ++i, ++read)
            ASSERT_TRUE (isPairFor (out, read)) << read;
    }

    while (queue.tryDequeue (out))
        ASSERT_TRUE (isPairFor (out, read++));

    EXPECT_EQ (read, written);
    // More than 20 full capacities passed through, so the ring wrapped many times.
    EXPECT_GT (written, 20 * 9198);
}

TEST (SpscQueue, TwoThreadsKeepOrderAndLoseOnlyRefusedElements)
{
    Queue queue;
    constexpr int total = 3'000'000;
    std::atomic<bool> producerDone { false };
    std::vector<int> accepted;
    accepted.reserve (total);

    // Only the producer thread writes accepted until the join.
    std::thread producer ([&]
    {
        for (int i = 0; i < total; ++i)
            if (queue.tryEnqueue (pairFor (i)))
                accepted.push_back (i);

        producerDone.store (true);
    });

    std::vector<int> received;
    received.reserve (total);
    Pair out;

    for (;;)
    {
        // The flag is read before the drain. A true flag therefore guarantees that this drain runs
        // after the last enqueue; reading it afterwards could leave the final elements unread.
        const auto done = producerDone.load();

        while (queue.tryDequeue (out))
        {
            // Matching halves show that no element arrived torn.
            ASSERT_EQ (out.second, -out.first);
            received.push_back ((int) out.first);
        }

        if (done)
            break;
    }

    // The join makes the producer's writes to accepted visible before they are compared.
    producer.join();

    // Floats hold every integer below 2^24 exactly.
    ASSERT_EQ (received.size(), accepted.size());
    EXPECT_EQ (received, accepted);
}
