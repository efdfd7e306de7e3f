#include "PluginState.h"

namespace QelmHost
{

bool saveState (juce::AudioPluginInstance& instance, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);

    if (file.isDirectory() || ! file.replaceWithData (state.getData(), state.getSize()))
    {
        error = "cannot write state file " + file.getFullPathName();
        return false;
    }

    return true;
}

bool loadState (juce::AudioPluginInstance& instance, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock state;

    if (! file.existsAsFile() || ! file.loadFileAsData (state))
    {
        error = "cannot read state file " + file.getFullPathName();
        return false;
    }

    // JUCE's VST3 hosting keeps its state in the binary XML envelope; anything else cannot be one.
    const auto isVst3 = instance.getPluginDescription().pluginFormatName == "VST3";

    if (state.isEmpty()
        || (isVst3 && juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()) == nullptr))
    {
        error = "not a plug-in state file: " + file.getFullPathName();
        return false;
    }

    instance.setStateInformation (state.getData(), (int) state.getSize());
    return true;
}

} // namespace QelmHost
