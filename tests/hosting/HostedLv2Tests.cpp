#include "hosting/HostingTestHelpers.h"

#ifdef QELM_LV2_BUNDLE

namespace HostingTests
{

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

} // namespace HostingTests

#endif
