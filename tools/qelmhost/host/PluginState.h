#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace QelmHost
{

/** Writes the state a host would store with its project to a file. */
bool saveState (juce::AudioPluginInstance& instance, const juce::File& file, juce::String& error);

/** Gives the instance a state that saveState wrote. */
bool loadState (juce::AudioPluginInstance& instance, const juce::File& file, juce::String& error);

} // namespace QelmHost
