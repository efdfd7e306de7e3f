#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace QelmHost
{

//==============================================================================
/** Opens plug-in bundles the way a host does, through JUCE's plug-in formats.

    Each bundle is scanned once, at its first opening; later openings reuse what was found, as a
    host reuses its plug-in list. Keep the host alive for as long as any instance it opened.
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
    void scan (const juce::File& bundle, juce::OwnedArray<juce::PluginDescription>& types);

    juce::AudioPluginFormatManager formats;
    std::map<juce::String, juce::OwnedArray<juce::PluginDescription>> typesByBundle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginHost)
};

} // namespace QelmHost
