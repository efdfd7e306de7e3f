/*
 * Gives each parameter of a hosted instance an id a user can type, and builds the text table of
 * parameters. getParameterIds starts from the id the format reports and strips the LV2 prefix. For
 * VST3 it swaps a hashed numeric id for the textual id in the plug-in's saved state whose hash
 * matches. findParameter accepts either form of id, and getParameterTable lays out index, id,
 * name, default and current text in padded columns.
 */
#include "PluginParameters.h"

namespace QelmHost
{

namespace
{
    // The VST3 id JUCE's VST3 wrapper gives a textual parameter id (kept positive for hosts
    // that reject negative ids).
    juce::String getVst3IdFor (const juce::String& textualId)
    {
        // Keeping the low 31 bits makes the number non-negative; it is compared as decimal text
        // with the reported id.
        return juce::String (static_cast<juce::uint32> (textualId.hashCode()) & 0x7fffffffu);
    }

    // The "id" attributes of the parameter elements in a JUCE plug-in's own state, which the
    // VST3 host's state carries in base64 as the component's state.
    juce::StringArray getIdsNamedInState (juce::AudioPluginInstance& instance)
    {
        juce::StringArray names;
        juce::MemoryBlock hostState;
        // The full host state is taken only to learn names: an XML envelope whose IComponent child
        // holds, in base64, the plug-in's own binary-wrapped XML.
        instance.getStateInformation (hostState);

        const auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

        if (outer == nullptr)
            return names;

        juce::MemoryBlock componentState;

        // Without an IComponent child, componentState stays empty, the inner parse yields nothing
        // and no names come back.
        if (auto* component = outer->getChildByName ("IComponent"))
            if (! componentState.fromBase64Encoding (component->getAllSubText()))
                return names;

        if (const auto inner = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize()))
            for (auto* child : inner->getChildIterator())
                if (child->hasAttribute ("id"))
                    names.add (child->getStringAttribute ("id"));

        return names;
    }

    juce::String getReportedId (juce::AudioProcessorParameter& parameter)
    {
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
            return hosted->getParameterID();

        // A parameter without a hosted id falls back to its index as text.
        return juce::String (parameter.getParameterIndex());
    }

    // JUCE's LV2 hosting reports a parameter as "des:" and its URI, which a JUCE plug-in forms
    // from the plug-in's URI, a colon and the textual id.
    juce::String getTextualId (juce::AudioProcessorParameter& parameter)
    {
        const auto reported = getReportedId (parameter);

        // For example, "des:" plus the plug-in URI plus ":gain" gives "gain".
        if (reported.startsWith ("des:"))
            return reported.fromLastOccurrenceOf (":", false, false);

        return reported;
    }
} // namespace

juce::StringArray getParameterIds (juce::AudioPluginInstance& instance)
{
    const auto named = getIdsNamedInState (instance);
    juce::StringArray ids;

    for (auto* parameter : instance.getParameters())
    {
        auto id = getTextualId (*parameter);

        // Each reported id is compared with the hash of every named id; with no match the reported
        // id stays.
        for (const auto& name : named)
            if (getVst3IdFor (name) == id)
                id = name;

        ids.add (id);
    }

    return ids;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance,
                                              const juce::StringArray& ids,
                                              const juce::String& id)
{
    const auto& parameters = instance.getParameters();

    // ids must come from getParameterIds on this instance so that ids[i] belongs to parameters[i];
    // the reported id is also accepted, so a numeric VST3 id still finds its parameter.
    for (int i = 0; i < parameters.size(); ++i)
        if (ids[i] == id || getReportedId (*parameters[i]) == id)
            return parameters[i];

    return nullptr;
}

juce::String getParameterTable (juce::AudioPluginInstance& instance, const juce::StringArray& ids)
{
    juce::Array<juce::StringArray> rows;
    rows.add ({ "index", "id", "name", "default", "current" });

    for (auto* parameter : instance.getParameters())
    {
        const auto index = parameter->getParameterIndex();
        rows.add ({ juce::String (index),
                    ids[index],
                    parameter->getName (1024),
                    parameter->getText (parameter->getDefaultValue(), 1024),
                    parameter->getCurrentValueAsText() });
    }

    // Each column is as wide as its longest cell plus a two-space gap; trimEnd then drops the
    // padding after the last column.
    std::vector<int> widths (5, 0);

    for (const auto& row : rows)
        for (size_t column = 0; column < widths.size(); ++column)
            widths[column] = juce::jmax (widths[column], row[(int) column].length());

    juce::String table;

    for (const auto& row : rows)
    {
        juce::String line;

        for (size_t column = 0; column < widths.size(); ++column)
            line << row[(int) column].paddedRight (' ', widths[column] + 2);

        table << line.trimEnd() << juce::newLine;
    }

    return table;
}

} // namespace QelmHost
