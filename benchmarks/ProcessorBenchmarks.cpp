/*
 * Times the processor's processBlock under four parameter setups. runBlocks prepares a stereo
 * processor at 48 kHz with 512-sample blocks, turns on every stage (with or without bass mono)
 * unless the defaults are wanted, and sets "bypassAll". It then fills one second of pseudo-random
 * input. Each iteration copies the next block in and empties both meter queues untimed, then times
 * only processBlock with steady_clock and hands that time to the library as manual time.
 */
#include <benchmark/benchmark.h>

#include "PluginProcessor.h"

#include <chrono>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

void setParameter (QELMAudioProcessor& processor, const char* id, float value)
{
    processor.apvts.getParameter (id)->setValueNotifyingHost (value);
}

/** Runs 512-sample stereo blocks of pseudo-random input; the meters are drained as an editor would. */
void runBlocks (benchmark::State& state, bool everyStageOn, bool bypassAll, bool bassMono = true)
{
    QELMAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    if (everyStageOn)
    {
        setParameter (processor, "noiseMidAmt", 0.8f);
        setParameter (processor, "noiseSideAmt", 0.7f);
        setParameter (processor, "stereoize", 0.5f);
        setParameter (processor, "width", 0.8f);
        setParameter (processor, "widthAutoGain", 1.0f);
        setParameter (processor, "bassMono", bassMono ? 1.0f : 0.0f);
    }

    setParameter (processor, "bypassAll", bypassAll ? 1.0f : 0.0f);

    juce::Random random (42);
    juce::AudioBuffer<float> source (2, 48000);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (ch, i, random.nextFloat() - 0.5f);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    // The block is processed through the base-class interface, as a host calls it.
    juce::AudioProcessor& host = processor;
    QELMAudioProcessor::VectorscopeDataType pair;
    int position = 0;

    // Only the processBlock call is timed: pausing the library's timer costs more than a bypassed block.
    for (auto _ : state)
    {
        block.copyFrom (0, 0, source, 0, position, blockSize);
        block.copyFrom (1, 0, source, 1, position, blockSize);
        // The read position wraps modulo 47488, so a whole block always fits in the 48000-sample
        // source: after 92 blocks it is 47104, and the next step gives 47616 % 47488 = 128.
        position = (position + blockSize) % (source.getNumSamples() - blockSize);

        // Emptying the queues each block keeps the processor's enqueues from meeting a full ring,
        // which an unattended meter would cause.
        while (processor.vectorscopeQueue.tryDequeue (pair)) {}
        while (processor.correlometerQueue.tryDequeue (pair)) {}

        // The two barriers keep memory work from being moved across the clock reads.
        benchmark::ClobberMemory();
        const auto start = std::chrono::steady_clock::now();
        host.processBlock (block, midi);
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();

        benchmark::DoNotOptimize (block.getReadPointer (0));
        state.SetIterationTime (std::chrono::duration<double> (end - start).count());
    }

    // One item = one stereo sample; the real-time factor is the rate divided by items per second.
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    // With kIsRate the seconds of audio are divided by the measured time, so 1000 blocks (about
    // 10.7 s of audio) timed at 0.05 s show about 213.
    state.counters["xRealTime"] = benchmark::Counter ((double) state.iterations() * blockSize / rate,
                                                      benchmark::Counter::kIsRate);
}

void BM_ProcessBlockEveryStage (benchmark::State& state) { runBlocks (state, true, false); }
// Every stage is on except bass mono, so its cost shows against BM_ProcessBlockEveryStage.
void BM_ProcessBlockAllButBassMono (benchmark::State& state) { runBlocks (state, true, false, false); }
void BM_ProcessBlockDefaults (benchmark::State& state) { runBlocks (state, false, false); }
void BM_ProcessBlockBypassAll (benchmark::State& state) { runBlocks (state, true, true); }
} // namespace

// UseManualTime makes the SetIterationTime values the reported times.
BENCHMARK (BM_ProcessBlockEveryStage)->UseManualTime();
BENCHMARK (BM_ProcessBlockAllButBassMono)->UseManualTime();
BENCHMARK (BM_ProcessBlockDefaults)->UseManualTime();
BENCHMARK (BM_ProcessBlockBypassAll)->UseManualTime();
