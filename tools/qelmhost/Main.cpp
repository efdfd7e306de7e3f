/*
 * Runs the command-line host: main handles --help and parsing, then run carries out one
 * CommandLine in a fixed order. run checks the paths, reads any input audio to settle the sample
 * rate, opens the plug-in at that rate and block size, loads a state file and applies the
 * settings. It then prints the parameter table, saves state, and renders the input or a generated
 * test signal to the output WAV. Since settings follow the loaded state and precede saving, a
 * saved state includes them.
 */
#include "CommandLine.h"
#include "host/AudioFiles.h"
#include "host/PluginHost.h"
#include "host/PluginParameters.h"
#include "host/PluginState.h"
#include "host/Rendering.h"

#include <iostream>

namespace QelmHost
{

namespace
{
    // Every failure inside run ends here with exit code 1; parse errors in main use 2 instead.
    int fail (const juce::String& message)
    {
        std::cerr << "qelmhost: " << message << std::endl;
        return 1;
    }

    // Answers what can be checked without the plug-in first, so bad paths cost nothing.
    juce::String checkFiles (const CommandLine& command)
    {
        if (command.input != juce::File() && ! command.input.existsAsFile())
            return "cannot read input file " + command.input.getFullPathName();

        // Both outputs are compared with both files that are read, so neither the rendered audio
        // nor the saved state can replace the input audio or the state being loaded.
        for (const auto& output : { command.output, command.stateToSave })
        {
            if (output == juce::File())
                continue;

            for (const auto& input : { command.input, command.stateToLoad })
                if (input != juce::File() && isSameFile (input, output))
                    return "will not overwrite the input file " + input.getFullPathName();

            // The same test writeWavFile makes, done here so a bad output path fails before the
            // plug-in is opened and anything is rendered.
            if (! canWriteTo (output))
                return "cannot write output file " + output.getFullPathName();
        }

        return {};
    }

    bool applySettings (juce::AudioPluginInstance& plugin, const CommandLine& command, juce::String& error)
    {
        const auto ids = getParameterIds (plugin);

        for (const auto& setting : command.settings)
        {
            auto* parameter = findParameter (plugin, ids, setting.id);

            if (parameter == nullptr)
            {
                error = "unknown parameter id \"" + setting.id + "\"";
                return false;
            }

            // A text value goes through the plug-in's own parser, as in "--text mode=Fast"; a
            // numeric one was already held to 0..1 when parsed. Settings apply in command-line
            // order, so a later one for the same id wins.
            parameter->setValue (setting.isText ? parameter->getValueForText (setting.value)
                                                : setting.value.getFloatValue());
        }

        return true;
    }

    int run (const CommandLine& command)
    {
        if (const auto problem = checkFiles (command); problem.isNotEmpty())
            return fail (problem);

        juce::AudioBuffer<float> audio;
        auto sampleRate = command.sampleRate;
        juce::String error;

        if (command.input != juce::File())
        {
            double fileRate = 0.0;

            if (! readAudioFile (command.input, audio, fileRate, error))
                return fail (error);

            // A chosen rate differing from the file's runs the same samples at that rate.
            if (sampleRate <= 0.0)
                sampleRate = fileRate;
        }

        // The rate is --rate when given, else the input file's, else 48000; for example, no --rate
        // and a 44100 Hz file gives 44100.
        if (sampleRate <= 0.0)
            sampleRate = 48000.0;

        PluginHost host;
        auto plugin = host.open (command.bundle, sampleRate, command.blockSize, error);

        if (plugin == nullptr)
            return fail (error);

        if (command.stateToLoad != juce::File() && ! loadState (*plugin, command.stateToLoad, error))
            return fail (error);

        if (! applySettings (*plugin, command, error))
            return fail (error);

        // With no output and no state to save, the parameter list is the only result, so the table
        // prints even without --list.
        const auto nothingElseAsked = command.output == juce::File() && command.stateToSave == juce::File();

        if (command.list || nothingElseAsked)
            std::cout << getParameterTable (*plugin, getParameterIds (*plugin)) << std::flush;

        if (command.stateToSave != juce::File())
        {
            if (! saveState (*plugin, command.stateToSave, error))
                return fail (error);

            std::cout << "saved state to " << command.stateToSave.getFullPathName() << std::endl;
        }

        // Without --out the run ends here with success, before any test signal is made.
        if (command.output == juce::File())
            return 0;

        if (command.input == juce::File())
            audio = makeTestSignal (command.numChannels, sampleRate, command.seconds);

        RenderOptions options;
        options.sampleRate = sampleRate;
        options.blockSize = command.blockSize;
        options.varyBlockSize = command.varyBlockSize;

        // writeWavFile runs only after render succeeded, so error holds the message of whichever
        // step failed.
        if (! render (*plugin, audio, options, error) || ! writeWavFile (command.output, audio, sampleRate, error))
            return fail (error);

        std::cout << "wrote " << command.output.getFullPathName() << " ("
                  << audio.getNumChannels() << " ch, " << sampleRate << " Hz, "
                  << audio.getNumSamples() << " samples, processed by " << plugin->getName() << ")" << std::endl;
        return 0;
    }
} // namespace

} // namespace QelmHost

//==============================================================================
int main (int argc, char* argv[])
{
    const juce::StringArray args (argv + 1, argc - 1);

    // Help is honoured wherever it appears, even among arguments that would not parse.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << QelmHost::getUsage() << std::endl;
        return 0;
    }

    QelmHost::CommandLine command;
    juce::String error;

    if (! QelmHost::parseCommandLine (args, juce::File (QELM_VST3_BUNDLE), command, error))
    {
        std::cerr << "qelmhost: " << error << " (see --help)" << std::endl;
        // Exit code 2 separates usage errors from run failures, which return 1.
        return 2;
    }

    // Plug-in hosting needs the message thread; this thread is it.
    juce::ScopedJuceInitialiser_GUI juce;
    return QelmHost::run (command);
}
