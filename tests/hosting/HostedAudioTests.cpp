/*
 * Loads the built plug-in through the hosting helpers and renders a test signal through it at
 * several channel counts, sample rates and block sizes. Each parameterised case takes 0.25 seconds
 * of test signal, keeps a copy of it and compares the rendered copy with it: exactly when
 * everything is bypassed, and within a tolerance tied to the signal's peak with default settings.
 * A separate test checks which bus layouts the plug-in accepts.
 */
#include "hosting/HostingTestHelpers.h"

namespace HostingTests
{

// One rendering setup; vary makes the printed label read blocks of 0 to blockSize.
struct RenderCase
{
    int numChannels;
    double sampleRate;
    int blockSize;
    bool vary;
};

// Names a case in test output, such as "2 ch, 44100 Hz, blocks of 0 to 1000".
std::ostream& operator<< (std::ostream& out, const RenderCase& c)
{
    return out << c.numChannels << " ch, " << c.sampleRate << " Hz, blocks of "
               << (c.vary ? "0 to " : "") << c.blockSize;
}

class HostedAudio : public HostedPlugin,
                    public testing::WithParamInterface<RenderCase>
{
protected:
    // The rendered test signal and the signal it came from.
    std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>> renderTestSignal()
    {
        const auto& c = GetParam();
        auto input = QelmHost::makeTestSignal (c.numChannels, c.sampleRate, 0.25);
        // The copy is processed in place and input stays as the reference.
        auto output = input;

        juce::String error;
        // A failed render reports its error text but still returns both buffers.
        EXPECT_TRUE (QelmHost::render (*plugin, output, { c.sampleRate, c.blockSize, c.vary }, error)) << error;
        return { std::move (input), std::move (output) };
    }
};

TEST_P (HostedAudio, BypassAllPassesTheAudioThroughExactly)
{
    // Bypass is set before rendering, so every block runs bypassed.
    parameter ("bypassAll").setValue (1.0f);
    const auto [input, output] = renderTestSignal();

    ASSERT_EQ (output.getNumChannels(), input.getNumChannels());

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (channel, i), input.getSample (channel, i))
                << "channel " << channel << ", sample " << i;
}

TEST_P (HostedAudio, DefaultsLeaveTheAudioUnchangedWithinRounding)
{
    const auto [input, output] = renderTestSignal();
    // A millionth of the peak across all channels; a silent signal would leave no tolerance at
    // all.
    const auto tolerance = 1.0e-6f * input.getMagnitude (0, input.getNumSamples());

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (channel, i), input.getSample (channel, i), tolerance)
                << "channel " << channel << ", sample " << i;
}

// Covers mono and stereo, rates from 8000 to 384000 Hz, and both fixed and varying block sizes.
INSTANTIATE_TEST_SUITE_P (LayoutsRatesAndBlocks, HostedAudio, testing::Values (
    RenderCase { 2, 48000.0, 512, false },
    RenderCase { 1, 48000.0, 512, false },
    RenderCase { 2, 44100.0, 1000, true },
    RenderCase { 1, 8000.0, 64, true },
    RenderCase { 2, 384000.0, 8192, true }));

//==============================================================================
using HostedLayouts = HostedPlugin;

TEST_F (HostedLayouts, AcceptsEqualMonoOrStereoBusesOnly)
{
    using Set = juce::AudioChannelSet;

    // Builds a layout of one input and one output bus and asks the plug-in whether it supports it.
    const auto supports = [this] (const Set& in, const Set& out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return plugin->checkBusesLayoutSupported (layout);
    };

    EXPECT_TRUE (supports (Set::mono(), Set::mono()));
    EXPECT_TRUE (supports (Set::stereo(), Set::stereo()));
    EXPECT_FALSE (supports (Set::mono(), Set::stereo()));
    EXPECT_FALSE (supports (Set::stereo(), Set::mono()));
    EXPECT_FALSE (supports (Set::createLCR(), Set::createLCR()));

    // After switching the plug-in to one channel, it reports one input and one output channel.
    ASSERT_TRUE (QelmHost::setChannelCount (*plugin, 1));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 1);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 1);
}

} // namespace HostingTests
