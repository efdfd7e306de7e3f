#include "hosting/HostingTestHelpers.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <limits>
#include <numeric>

namespace HostingTests
{

namespace
{
constexpr double rate = 48000.0;
constexpr int prepared = 512;

/** The built VST3 in stereo, set up for blocks of at most `maximum` samples, with every part of
    the chain at work but the noise, whose generator each instance seeds on its own.
*/
std::unique_ptr<juce::AudioPluginInstance> openSetUpFor (QelmHost::PluginHost& host, int maximum)
{
    juce::String error;
    auto instance = host.open (getVst3Bundle(), rate, prepared, error);

    if (instance == nullptr || ! QelmHost::setChannelCount (*instance, 2))
    {
        ADD_FAILURE() << "cannot open the VST3 in stereo: " << error;
        return nullptr;
    }

    instance->prepareToPlay (rate, maximum);

    const auto ids = QelmHost::getParameterIds (*instance);

    for (const auto& [id, value] : { std::pair ("width", 0.8f), std::pair ("stereoize", 0.5f),
                                     std::pair ("bassMono", 1.0f), std::pair ("widthAutoGain", 1.0f) })
        QelmHost::findParameter (*instance, ids, id)->setValue (value);

    return instance;
}

/** Processes the audio in place from `start` on, a block of each size in turn, each block handed
    over in pieces of at most `pieceLimit` samples. Returns where it stopped.
*/
int processBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& audio, int start,
                   const std::vector<int>& sizes, int pieceLimit)
{
    juce::MidiBuffer midi;

    for (const auto size : sizes)
    {
        for (int done = 0; done < size;)
        {
            const auto length = juce::jmin (pieceLimit, size - done);
            juce::AudioBuffer<float> piece (audio.getArrayOfWritePointers(), audio.getNumChannels(), start + done, length);
            instance.processBlock (piece, midi);
            done += length;
        }

        start += size;
    }

    return start;
}

juce::AudioBuffer<float> testSignal (int numSamples)
{
    return QelmHost::makeTestSignal (2, rate, numSamples / rate);
}

void expectSameSamples (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& expected, const juce::String& label)
{
    ASSERT_EQ (output.getNumSamples(), expected.getNumSamples()) << label;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (channel, i), expected.getSample (channel, i)) << label << ", channel " << channel << ", sample " << i;
}
} // namespace

//==============================================================================
// A host may send more samples than it set up for. The wrapper's scratch buffers hold the largest
// block set up, so a longer block is processed in pieces of that size, allocating nothing.
TEST (HostedVst3Blocks, LongerThanSetUpSoundAsThePiecesASmallerHostSendsAndAllocateNothing)
{
    QelmHost::PluginHost host;
    const auto longBlocks = openSetUpFor (host, prepared);
    const auto pieces = openSetUpFor (host, prepared);
    ASSERT_NE (longBlocks, nullptr);
    ASSERT_NE (pieces, nullptr);

    const std::vector<int> sizes { 512, 4096, 1, 1000, 513, 511, 2055, 512, 10000, 64 };
    const auto perPass = std::accumulate (sizes.begin(), sizes.end(), 0);

    auto output = testSignal (2 * perPass);
    auto expected = output;
    processBlocks (*pieces, expected, 0, sizes, prepared);
    processBlocks (*pieces, expected, perPass, sizes, prepared);

    int start = 0;
    const auto allocations = allocationsOfSecondPass ([&]
    {
        start = processBlocks (*longBlocks, output, start, sizes, std::numeric_limits<int>::max());
    });

    expectSameSamples (output, expected, "blocks longer than set up");

    if (ScopedAllocationCounter::isAvailable())
    {
        EXPECT_EQ (allocations, 0u);
    }
}

// The wrapper sizes its scratch buffers for the largest block: a maximum that is not positive is
// refused, leaving the last setup, and a huge one does not reserve memory for itself.
TEST (HostedVst3Blocks, MaximumThatIsNotPositiveOrHugeStillProcessesEveryBlock)
{
    const std::vector<int> sizes { 512, 256, 4096, 70000, 1 };
    const auto total = std::accumulate (sizes.begin(), sizes.end(), 0);

    for (const auto maximum : { 0, -5, std::numeric_limits<int>::max() })
    {
        QelmHost::PluginHost host;
        const auto odd = openSetUpFor (host, maximum);
        const auto pieces = openSetUpFor (host, prepared);
        ASSERT_NE (odd, nullptr);
        ASSERT_NE (pieces, nullptr);

        auto output = testSignal (total);
        auto expected = output;
        processBlocks (*odd, output, 0, sizes, std::numeric_limits<int>::max());
        processBlocks (*pieces, expected, 0, sizes, prepared);

        expectSameSamples (output, expected, "a maximum of " + juce::String (maximum));
    }
}

// A block of a negative number of samples is no block: nothing is read or written.
TEST (HostedVst3Blocks, NegativeNumberOfSamplesTouchesNothing)
{
    QelmHost::PluginHost host;
    const auto plugin = openSetUpFor (host, prepared);
    ASSERT_NE (plugin, nullptr);

    auto* component = getVst3Component (*plugin);
    ASSERT_NE (component, nullptr);

    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor), Steinberg::kResultOk);

    juce::AudioBuffer<float> input (2, prepared), output (2, prepared);

    float* inputs[] = { input.getWritePointer (0), input.getWritePointer (1) };
    float* outputs[] = { output.getWritePointer (0), output.getWritePointer (1) };

    Steinberg::Vst::AudioBusBuffers inputBus, outputBus;
    inputBus.numChannels = outputBus.numChannels = 2;
    inputBus.channelBuffers32 = inputs;
    outputBus.channelBuffers32 = outputs;

    Steinberg::Vst::ProcessData data;
    data.numSamples = -5;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;

    for (auto* buffer : { &input, &output })
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer->getWritePointer (channel), 0.25f, prepared);

    processor->process (data);
    processor->release();

    for (auto* buffer : { &input, &output })
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (juce::FloatVectorOperations::findMinAndMax (buffer->getReadPointer (channel), prepared),
                       juce::Range<float> (0.25f, 0.25f));
}

} // namespace HostingTests
