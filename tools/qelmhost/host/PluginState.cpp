#include "PluginState.h"

#include <QN_Components/xml/QN_XmlGuard.h>
#include <QN_Components/xml/QN_Base64Size.h>

namespace QelmHost
{

namespace
{
/** JUCE's VST3 hosting keeps its state as XML in the binary envelope, with the plug-in's own
    states in base64. Both of the framework's readers meet the file before the plug-in does:
    juce::XmlDocument never returns from some texts, and juce::MemoryBlock::fromBase64Encoding
    sets aside whatever size a text claims, so the file passes the kit's checks first.
*/
bool isVst3HostState (const juce::MemoryBlock& state)
{
    if (! QN::XmlGuard::acceptsBinaryEnvelope (state.getData(), (int) state.getSize()))
        return false;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    if (xml == nullptr)
        return false;

    for (auto* name : { "IComponent", "IEditController" })
        if (auto* part = xml->getChildByName (name); part != nullptr && ! QN::base64SizeFits (part->getAllSubText()))
            return false;

    return true;
}
} // namespace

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

    const auto isVst3 = instance.getPluginDescription().pluginFormatName == "VST3";

    if (state.isEmpty() || (isVst3 && ! isVst3HostState (state)))
    {
        error = "not a plug-in state file: " + file.getFullPathName();
        return false;
    }

    instance.setStateInformation (state.getData(), (int) state.getSize());
    return true;
}

} // namespace QelmHost
