#include "hosting/HostingTestHelpers.h"

#include "common/AllocationCounter.h"

#include <fcntl.h>
#include <numeric>
#include <unistd.h>

#ifdef QELM_LV2_BUNDLE

namespace HostingTests
{

namespace
{
constexpr double lv2Rate = 48000.0;
constexpr int lv2MaxBlock = 512;

std::unique_ptr<juce::AudioPluginInstance> openLv2 (QelmHost::PluginHost& host)
{
    juce::String error;
    auto plugin = host.open (juce::File (QELM_LV2_BUNDLE), lv2Rate, lv2MaxBlock, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

juce::AudioProcessorParameter& lv2Parameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    auto* found = QelmHost::findParameter (plugin, QelmHost::getParameterIds (plugin), id);

    if (found == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());

    return *found;
}

/** Stereo at 48 kHz, prepared for blocks of up to lv2MaxBlock samples. */
void prepareLv2 (juce::AudioPluginInstance& plugin)
{
    ASSERT_TRUE (QelmHost::setChannelCount (plugin, 2));
    plugin.prepareToPlay (lv2Rate, lv2MaxBlock);
}

/** JUCE's LV2 hosting exchanges parameter changes with the plug-in in its processing call. */
void exchangeParameters (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> silence (2, 16);
    silence.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (silence, midi);
}

/** The state text with the plug-in's own state string replaced. */
juce::String withStateString (const juce::String& turtle, const juce::String& replacement)
{
    const auto key = turtle.indexOf (":StateString>");
    const auto open = key < 0 ? -1 : turtle.indexOfChar (key, '"');
    const auto close = open < 0 ? -1 : turtle.indexOfChar (open + 1, '"');

    if (close < 0)
        return {};

    return turtle.substring (0, open + 1) + replacement + turtle.substring (close);
}

/** Sends what the process writes to its standard error into a file while it lives. */
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        std::fflush (stderr);
        const auto fd = ::open (file.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2 (fd, STDERR_FILENO);
        ::close (fd);
    }

    ~StandardErrorCapture()
    {
        std::fflush (stderr);
        ::dup2 (saved, STDERR_FILENO);
        ::close (saved);
    }

    juce::String getText() const
    {
        std::fflush (stderr);
        return file.getFile().loadFileAsString();
    }

private:
    juce::TemporaryFile file;
    int saved = ::dup (STDERR_FILENO);
};
} // namespace

// JUCE's LV2 hosting finds plug-ins by URI only; the host loads the bundle's folder for it.
TEST (HostedLv2, LoadsWithAllFifteenParametersAndPassesAudioWhenBypassed)
{
    QelmHost::PluginHost host;
    juce::String error;
    const auto plugin = host.open (juce::File (QELM_LV2_BUNDLE), 44100.0, 256, error);
    ASSERT_NE (plugin, nullptr) << error;

    EXPECT_EQ (plugin->getPluginDescription().pluginFormatName, "LV2");
    EXPECT_EQ (plugin->getPluginDescription().fileOrIdentifier, "https://quarnel.com/plugins/qelm");
    EXPECT_EQ (plugin->getName(), "QELM");

    // The LV2 host orders parameters by URI and adds the wrapper's "enabled" port.
    auto ids = QelmHost::getParameterIds (*plugin);
    ids.removeString ("sym:enabled");
    ids.sort (false);

    juce::StringArray expected { "bypassAll", "width", "widthAutoGain", "stereoize", "bassMono",
                                 "bypassNoiseMid", "noiseMidAmt", "noiseMidRls", "noiseMidLowCut", "noiseMidHighCut",
                                 "bypassNoiseSide", "noiseSideAmt", "noiseSideRls", "noiseSideLowCut", "noiseSideHighCut" };
    expected.sort (false);
    EXPECT_EQ (ids, expected);

    const auto allIds = QelmHost::getParameterIds (*plugin);
    auto* bypassAll = QelmHost::findParameter (*plugin, allIds, "bypassAll");
    ASSERT_NE (bypassAll, nullptr);
    bypassAll->setValue (1.0f);

    const auto input = QelmHost::makeTestSignal (2, 44100.0, 0.1);
    auto output = input;
    ASSERT_TRUE (QelmHost::render (*plugin, output, { 44100.0, 256, true }, error)) << error;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (channel, i), input.getSample (channel, i)) << channel << ", " << i;
}

// Loading the bundle's folder again would make lilv reload the plug-in under the open instance.
TEST (HostedLv2, ASecondInstanceLeavesTheBundleAsTheFirstLoadedIt)
{
    QelmHost::PluginHost host;
    const auto first = openLv2 (host);
    ASSERT_NE (first, nullptr);

    StandardErrorCapture capture;
    const auto second = openLv2 (host);
    ASSERT_NE (second, nullptr);

    EXPECT_FALSE (capture.getText().contains ("Reloading plugin")) << capture.getText();
}

//==============================================================================
// The wrapper's base64 decoder sets aside the size that the state string names before it decodes.
TEST (HostedLv2, StateStringClaimingMoreThanItsTextHoldsIsRefusedAndAValidOneStillLoads)
{
    QelmHost::PluginHost host;
    const auto plugin = openLv2 (host);
    ASSERT_NE (plugin, nullptr);
    prepareLv2 (*plugin);

    lv2Parameter (*plugin, "width").setValue (0.8125f);
    exchangeParameters (*plugin);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    const auto valid = state.toString();

    const char* impossible[] = { "-1.A", "-2147483648.AAAA", "-7.", "4.AAA", "1000.AAAA" };

    for (const auto* text : impossible)
    {
        const auto turtle = withStateString (valid, text);
        ASSERT_TRUE (turtle.isNotEmpty()) << valid;

        lv2Parameter (*plugin, "width").setValue (0.25f);
        exchangeParameters (*plugin);

        plugin->setStateInformation (turtle.toRawUTF8(), (int) turtle.getNumBytesAsUTF8());
        exchangeParameters (*plugin);
        EXPECT_NEAR (lv2Parameter (*plugin, "width").getValue(), 0.25f, 1.0e-4f) << text;

        plugin->setStateInformation (valid.toRawUTF8(), (int) valid.getNumBytesAsUTF8());
        exchangeParameters (*plugin);
        EXPECT_NEAR (lv2Parameter (*plugin, "width").getValue(), 0.8125f, 1.0e-4f) << text;
    }
}

//==============================================================================
// The wrapper keeps an audio buffer of its own; a block longer than the one before must reuse it.
TEST (HostedLv2, GrowingAndVaryingBlocksAllocateNothingAndSoundAsFixedBlocks)
{
    QelmHost::PluginHost host;
    const auto varying = openLv2 (host);
    const auto fixed = openLv2 (host);
    ASSERT_NE (varying, nullptr);
    ASSERT_NE (fixed, nullptr);

    // Every part of the chain but the noise, whose generator each instance seeds on its own.
    for (auto* plugin : { varying.get(), fixed.get() })
    {
        prepareLv2 (*plugin);

        for (const auto& [id, value] : { std::pair ("width", 0.8f), std::pair ("stereoize", 0.5f),
                                         std::pair ("bassMono", 1.0f) })
            lv2Parameter (*plugin, id).setValue (value);
    }

    // Doubling up to the largest block, then lengths of 0 to the largest in a fixed random order.
    std::vector<int> sizes;
    for (int size = 1; size <= lv2MaxBlock; size *= 2)
        sizes.push_back (size);

    juce::Random random (11);
    for (int i = 0; i < 64; ++i)
        sizes.push_back (random.nextInt (lv2MaxBlock + 1));

    const auto perPass = std::accumulate (sizes.begin(), sizes.end(), 0);
    const auto input = QelmHost::makeTestSignal (2, lv2Rate, 2.0 * perPass / lv2Rate);
    ASSERT_GE (input.getNumSamples(), 2 * perPass);

    juce::AudioBuffer<float> output (2, 2 * perPass), expected (2, 2 * perPass);
    for (int channel = 0; channel < 2; ++channel)
    {
        output.copyFrom (channel, 0, input, channel, 0, 2 * perPass);
        expected.copyFrom (channel, 0, input, channel, 0, 2 * perPass);
    }

    juce::MidiBuffer midi;

    for (int start = 0; start < expected.getNumSamples(); start += lv2MaxBlock)
    {
        juce::AudioBuffer<float> block (expected.getArrayOfWritePointers(), 2, start,
                                        juce::jmin (lv2MaxBlock, expected.getNumSamples() - start));
        fixed->processBlock (block, midi);
    }

    juce::MidiBuffer renderMidi;
    int start = 0;

    const auto allocations = allocationsOfSecondPass ([&]
    {
        for (const auto size : sizes)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, size);
            varying->processBlock (block, renderMidi);
            start += size;
        }
    });

    // Sanitizer builds cannot count, but compare the sound all the same.
    if (ScopedAllocationCounter::isAvailable())
    {
        EXPECT_EQ (allocations, 0u);
    }

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (channel, i), expected.getSample (channel, i)) << "channel " << channel << ", sample " << i;
}

} // namespace HostingTests

#endif
