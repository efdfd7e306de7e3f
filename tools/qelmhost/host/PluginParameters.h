#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace QelmHost
{

/** The id of each of the instance's parameters, in parameter order.

    A parameter's id is the one its format reports. A VST3 plug-in made with JUCE reports a
    number derived from the textual id by hashing; where the plug-in's saved state names a
    textual id with that number, the textual id is used instead.
*/
juce::StringArray getParameterIds (juce::AudioPluginInstance& instance);

/** The parameter with the given id (textual or as the format reports it), or nullptr. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance,
                                              const juce::StringArray& ids,
                                              const juce::String& id);

/** The parameter table: index, id, name, default text and current text, one line each. */
juce::String getParameterTable (juce::AudioPluginInstance& instance, const juce::StringArray& ids);

} // namespace QelmHost
