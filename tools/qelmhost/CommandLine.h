#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace QelmHost
{

struct ParameterSetting
{
    juce::String id;
    juce::String value;  // a normalised value, or a text as a user would type it
    bool isText = false;
};

/** What one run of the tool is asked to do, in the order it does it. */
struct CommandLine
{
    juce::File bundle;

    juce::File stateToLoad;
    std::vector<ParameterSetting> settings;  // in the order given
    juce::File stateToSave;

    bool list = false;

    juce::File input;   // none: a generated test signal
    juce::File output;  // none: nothing is rendered
    double sampleRate = 0.0;  // 0: the input's rate, or 48 kHz for the test signal
    int blockSize = 512;
    bool varyBlockSize = false;
    int numChannels = 2;
    double seconds = 2.0;
};

/** Reads the arguments; returns false and sets the error for anything it cannot use. */
bool parseCommandLine (const juce::StringArray& args, const juce::File& defaultBundle,
                       CommandLine& result, juce::String& error);

juce::String getUsage();

} // namespace QelmHost
