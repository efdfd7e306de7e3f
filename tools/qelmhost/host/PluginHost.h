#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace QelmHost
{

//==============================================================================
/** Opens plug-in bundles the way a host does, through JUCE's plug-in formats.

    Keep the host alive for as long as any instance it opened.
*/
class PluginHost
{
public:
    PluginHost();

    /** Opens the first plug-in found in a .vst3 or .lv2 bundle.
        Returns nullptr and sets the error when there is none or it cannot be opened.
    */
    std::unique_ptr<juce::AudioPluginInstance> open (const juce::File& bundle,
                                                     double sampleRate,
                                                     int blockSize,
                                                     juce::String& error);

private:
    juce::AudioPluginFormat* findFormat (const juce::String& name) const;
    juce::OwnedArray<juce::PluginDescription> findTypes (const juce::File& bundle, juce::String& error);

    juce::AudioPluginFormatManager formats;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginHost)
};

} // namespace QelmHost
