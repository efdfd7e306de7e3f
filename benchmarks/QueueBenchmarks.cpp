#include <benchmark/benchmark.h>

#include "PluginProcessor.h"

namespace
{
using Pair = QELMAudioProcessor::VectorscopeDataType;

/** One enqueue and one dequeue per item, on one thread, cycling through every block of the ring. */
void BM_QueueEnqueueDequeue (benchmark::State& state)
{
    SpscQueue<Pair> queue;
    Pair out;
    float value = 0.0f;

    for (int i = 0; i < 4000; ++i)
        queue.tryEnqueue ({ value, value });

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (queue.tryEnqueue ({ value, -value }));
        benchmark::DoNotOptimize (queue.tryDequeue (out));
        value += 1.0f;
    }

    state.SetItemsProcessed ((int64_t) state.iterations());
}

/** Enqueue into a full ring: the path the render thread takes while no editor drains the meters. */
void BM_QueueEnqueueWhenFull (benchmark::State& state)
{
    SpscQueue<Pair> queue;

    while (queue.tryEnqueue ({ 1.0f, 2.0f })) {}

    for (auto _ : state)
        benchmark::DoNotOptimize (queue.tryEnqueue ({ 1.0f, 2.0f }));

    state.SetItemsProcessed ((int64_t) state.iterations());
}

/** Blocks of 512 enqueues followed by 512 dequeues, as one audio block and one meter paint. */
void BM_QueueBurst512 (benchmark::State& state)
{
    SpscQueue<Pair> queue;
    Pair out;

    for (auto _ : state)
    {
        for (int i = 0; i < 512; ++i)
            queue.tryEnqueue ({ (float) i, 0.0f });

        while (queue.tryDequeue (out))
            benchmark::DoNotOptimize (out);
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * 512);
}
} // namespace

BENCHMARK (BM_QueueEnqueueDequeue);
BENCHMARK (BM_QueueEnqueueWhenFull);
BENCHMARK (BM_QueueBurst512);
