/*
 * Measures restoring and saving the processor's state. It restores three inputs: a fresh
 * processor's own saved state, and two texts built up to the XML guard's byte limit and wrapped by
 * binaryEnvelope. restoreRepeatedly first checks that the guard accepts the block, so the timing
 * covers a full read. It also reports bytes per second.
 */
#include <benchmark/benchmark.h>

#include "PluginProcessor.h"
#include "common/BinaryEnvelope.h"

namespace
{
/** The largest text a state may hold, filled with what juce::XmlDocument is slowest on. */
juce::String worstCaseText (bool references)
{
    const auto limit = (int) QN::XmlGuard::defaultMaxBytes;
    const juce::String head ("<Params><PARAM id=\"width\" value=\"0.5\"/><PARAM id=\"stereoize\" value=\"0.5");
    const juce::String tail ("\"/></Params>");
    juce::MemoryOutputStream body;

    if (references)
    {
        // Each "&lt;" adds 4 bytes, and one is added only while the whole text stays within the
        // limit.
        while ((int) body.getDataSize() + 4 + head.length() + tail.length() <= limit)
            body << "&lt;";

        return head + body.toString() + tail;
    }

    // Distinct attribute names on the root.
    for (int i = 0; (int) body.getDataSize() + 16 + head.length() + tail.length() <= limit; ++i)
        body << " a" << i << "=\"\"";

    // The part of head after "<Params" starts with '>', so the attributes land inside the root
    // tag: "<Params a0=\"\" a1=\"\"...><PARAM ...".
    return "<Params" + body.toString() + head.fromFirstOccurrenceOf ("<Params", false, false) + tail;
}

void restoreRepeatedly (benchmark::State& state, const juce::MemoryBlock& block)
{
    // A refused text would measure the guard alone.
    if (! QN::XmlGuard::acceptsBinaryEnvelope (block.getData(), (int) block.getSize()))
        state.SkipWithError ("the state is refused before it is read");

    // One processor is restored into again and again, so each iteration replaces state already
    // set.
    QELMAudioProcessor processor;

    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) block.getSize());
}

void BM_RestoreOwnState (benchmark::State& state)
{
    QELMAudioProcessor source;
    juce::MemoryBlock block;
    // The saved state of a processor left at its defaults.
    source.getStateInformation (block);
    restoreRepeatedly (state, block);
}

void BM_RestoreLimitOfReferencesInOneValue (benchmark::State& state)
{
    restoreRepeatedly (state, binaryEnvelope (worstCaseText (true)));
}

void BM_RestoreLimitOfDistinctNames (benchmark::State& state)
{
    restoreRepeatedly (state, binaryEnvelope (worstCaseText (false)));
}

void BM_SaveState (benchmark::State& state)
{
    QELMAudioProcessor processor;
    juce::MemoryBlock block;

    for (auto _ : state)
        processor.getStateInformation (block);
}
} // namespace

BENCHMARK (BM_RestoreOwnState)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_RestoreLimitOfReferencesInOneValue)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RestoreLimitOfDistinctNames)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SaveState)->Unit (benchmark::kMicrosecond);
