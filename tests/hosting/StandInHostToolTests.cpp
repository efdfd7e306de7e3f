#include "hosting/HostingTestHelpers.h"

#include "common/BinaryEnvelope.h"

namespace HostingTests
{

/** Runs the stand-in host as a user would, in a scratch folder. */
class StandInHostTool : public testing::Test
{
protected:
    // The defaults stand when the tool does not start (empty output, code -1) or does not end
    // within 60 seconds (code -1), so a check for exit code 0 fails in both cases.
    struct Result
    {
        int exitCode = -1;
        juce::String output;
    };

    void SetUp() override
    {
        // A name of its own, as ctest runs these tests in parallel processes.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("qelmhost-tests-" + juce::String::toHexString (juce::Random().nextInt64()), "");
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // args is taken by value, so inserting the tool's path leaves the caller's array untouched.
    Result run (juce::StringArray args) const
    {
        args.insert (0, QELM_HOST_TOOL);

        juce::ChildProcess process;
        Result result;

        if (process.start (args))
        {
            result.output = process.readAllProcessOutput();

            // The exit code is only known once the process has been seen to end.
            if (process.waitForProcessToFinish (60000))
                result.exitCode = (int) process.getExitCode();
        }

        return result;
    }

    // A failed write is recorded as a test failure, but the file is still returned and the test
    // carries on.
    juce::File writeTestWav (const juce::String& name, int numChannels) const
    {
        const auto file = folder.getChildFile (name);
        juce::String error;
        EXPECT_TRUE (QelmHost::writeWavFile (file, QelmHost::makeTestSignal (numChannels, 44100.0, 0.2), 44100.0, error))
            << error;
        return file;
    }

    juce::File folder;
};

// Every case must exit non-zero and print exactly its one expected line; trimEnd drops the
// trailing newline before the comparison.
TEST_F (StandInHostTool, AnswersBadArgumentsAndFilesWithOneLineAndAFailure)
{
    const auto input = writeTestWav ("in.wav", 2);
    const auto text = folder.getChildFile ("notes.wav");
    text.replaceWithText ("just words, no audio");
    const auto link = folder.getChildFile ("link.wav");
    // A second name for the input, so the overwrite guard is tested against the file a link points
    // to and not just its path text.
    ASSERT_TRUE (input.createSymbolicLink (link, true));

    // Host-side states that juce::XmlDocument would hang on or juce::MemoryBlock::fromBase64Encoding
    // abort on.
    const auto hostState = [this] (const juce::String& name, const juce::String& xmlText)
    {
        // The XML is written as raw bytes in the envelope, so the tool takes the file for a host
        // state and fails on the XML inside it.
        const auto block = binaryEnvelope (xmlText);
        const auto file = folder.getChildFile (name);
        file.replaceWithData (block.getData(), block.getSize());
        return file.getFullPathName();
    };

    const auto hanging = hostState ("hanging.state", "<VST3PluginState>x<?p?>y</VST3PluginState>");
    const auto huge = hostState ("huge.state", "<VST3PluginState><IComponent>-1.A</IComponent></VST3PluginState>");

    const auto inputPath = input.getFullPathName();
    // The input reached through "..", which names the same file by a different string; the
    // expected message names the plain input path.
    const auto roundabout = folder.getFullPathName() + "/../" + folder.getFileName() + "/in.wav";
    const auto missingFolder = folder.getChildFile ("no/such/folder/out.wav").getFullPathName();
    const auto out = folder.getChildFile ("out.wav").getFullPathName();

    struct Case { juce::StringArray args; juce::String message; };

    const Case cases[] = {
        { { "/no/such/QELM.vst3", "--list" },        "qelmhost: no plug-in bundle at /no/such/QELM.vst3" },
        { { "--set", "volume=0.5" },                 "qelmhost: unknown parameter id \"volume\"" },
        { { "--text", "Width=50%" },                 "qelmhost: unknown parameter id \"Width\"" },
        { { "--in", text.getFullPathName(), "--out", out }, "qelmhost: not an audio file: " + text.getFullPathName() },
        { { "--in", folder.getChildFile ("gone.wav").getFullPathName(), "--out", out },
          "qelmhost: cannot read input file " + folder.getChildFile ("gone.wav").getFullPathName() },
        { { "--out", missingFolder },                "qelmhost: cannot write output file " + missingFolder },
        { { "--out", folder.getFullPathName() },     "qelmhost: cannot write output file " + folder.getFullPathName() },
        { { "--in", inputPath, "--out", inputPath }, "qelmhost: will not overwrite the input file " + inputPath },
        { { "--in", inputPath, "--out", roundabout }, "qelmhost: will not overwrite the input file " + inputPath },
        { { "--in", link.getFullPathName(), "--out", inputPath },
          "qelmhost: will not overwrite the input file " + link.getFullPathName() },
        { { "--load-state", inputPath, "--save-state", inputPath },
          "qelmhost: will not overwrite the input file " + inputPath },
        { { "--load-state", text.getFullPathName() }, "qelmhost: not a plug-in state file: " + text.getFullPathName() },
        { { "--load-state", hanging },               "qelmhost: not a plug-in state file: " + hanging },
        { { "--load-state", huge },                  "qelmhost: not a plug-in state file: " + huge },
        { { "--set", "width=1.5" },
          "qelmhost: --set needs <id>=<normalised value from 0 to 1>, not \"width=1.5\" (see --help)" },
        { { "--block", "0" },                        "qelmhost: --block needs a block size from 1 to 8192 samples, not \"0\" (see --help)" },
        { { "--frobnicate" },                        "qelmhost: unknown argument \"--frobnicate\" (see --help)" },
    };

    // Taken before any case runs, so the check after the loop shows that no failing run touched
    // the input, including the cases that name it as an output.
    const auto inputBefore = input.loadFileAsString();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto result = run (c.args);

        EXPECT_NE (result.exitCode, 0);
        EXPECT_EQ (result.output.trimEnd(), c.message);
    }

    EXPECT_EQ (input.loadFileAsString(), inputBefore);
    // No case may leave an output file behind, even one that failed only after its arguments were
    // parsed.
    EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
}

// Block size 300 with varying blocks splits the file into uneven blocks; with everything bypassed,
// the samples must match exactly for both mono and stereo, with the same rate and length.
TEST_F (StandInHostTool, RendersAFileThroughTheBypassedPluginUnchanged)
{
    for (const auto numChannels : { 1, 2 })
    {
        SCOPED_TRACE (numChannels);
        const auto input = writeTestWav ("in.wav", numChannels);
        const auto output = folder.getChildFile ("out.wav");

        const auto result = run ({ "--in", input.getFullPathName(), "--out", output.getFullPathName(),
                                   "--set", "bypassAll=1", "--block", "300", "--vary-blocks" });

        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("wrote " + output.getFullPathName())) << result.output;

        juce::AudioBuffer<float> in, out;
        double inRate = 0.0, outRate = 0.0;
        juce::String error;
        ASSERT_TRUE (QelmHost::readAudioFile (input, in, inRate, error)) << error;
        ASSERT_TRUE (QelmHost::readAudioFile (output, out, outRate, error)) << error;

        EXPECT_EQ (outRate, inRate);
        ASSERT_EQ (out.getNumChannels(), numChannels);
        ASSERT_EQ (out.getNumSamples(), in.getNumSamples());

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (channel, i), in.getSample (channel, i)) << channel << ", " << i;
    }
}

// Width 0 removes the side signal, so both outputs must be the same; the mid noise at +10 dB
// over the envelope makes the result far from the input.
TEST_F (StandInHostTool, RendersAFileWithTheChainAtWork)
{
    const auto input = writeTestWav ("in.wav", 2);
    const auto output = folder.getChildFile ("out.wav");

    const auto result = run ({ "--in", input.getFullPathName(), "--out", output.getFullPathName(),
                               "--text", "width=0%", "--set", "noiseMidAmt=1", "--block", "256", "--vary-blocks" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::AudioBuffer<float> in, out;
    double inRate = 0.0, outRate = 0.0;
    juce::String error;
    ASSERT_TRUE (QelmHost::readAudioFile (input, in, inRate, error)) << error;
    ASSERT_TRUE (QelmHost::readAudioFile (output, out, outRate, error)) << error;
    ASSERT_EQ (out.getNumChannels(), 2);
    ASSERT_EQ (out.getNumSamples(), in.getNumSamples());

    double inputSideEnergy = 0.0, inputEnergy = 0.0, changeEnergy = 0.0;

    // With L = 0.6 and R = 0.2, mid is 0.4 and side is 0.2. At width 0 the output should be the
    // mid plus noise, so its distance from the input's mid measures the change the chain made.
    for (int i = 0; i < in.getNumSamples(); ++i)
    {
        // Width 0 leaves no side signal, so the two channels must match exactly, not just closely.
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << i;
        ASSERT_TRUE (std::isfinite (out.getSample (0, i))) << i;

        const auto inMid = (in.getSample (0, i) + in.getSample (1, i)) * 0.5;
        const auto inSide = (in.getSample (0, i) - in.getSample (1, i)) * 0.5;
        inputSideEnergy += inSide * inSide;
        inputEnergy += inMid * inMid + inSide * inSide;
        changeEnergy += std::pow (out.getSample (0, i) - inMid, 2.0);
    }

    // Without real side energy in the input, the equal outputs would show nothing about width; the
    // second check needs the change to reach a tenth of the input's energy.
    EXPECT_GT (inputSideEnergy, 0.01 * inputEnergy);  // the input really is stereo
    EXPECT_GT (changeEnergy, 0.1 * inputEnergy);      // and the noise really sounds
}

TEST_F (StandInHostTool, WritesATestSignalAtTheChosenRate)
{
    const auto output = folder.getChildFile ("signal.wav");
    const auto result = run ({ "--out", output.getFullPathName(), "--rate", "96000", "--channels", "1",
                               "--seconds", "0.5" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    juce::String error;
    ASSERT_TRUE (QelmHost::readAudioFile (output, audio, rate, error)) << error;
    EXPECT_EQ (rate, 96000.0);
    EXPECT_EQ (audio.getNumChannels(), 1);
    // Half a second at 96000 Hz is 48000 samples; a magnitude above 0.1 shows the file holds a
    // signal and not silence.
    EXPECT_EQ (audio.getNumSamples(), 48000);
    EXPECT_GT (audio.getMagnitude (0, audio.getNumSamples()), 0.1f);
}

// --text sets a parameter by its displayed text and --set by its normalised value. Three settings
// are saved in one run and must show in the --list of a second run that only loads the state.
TEST_F (StandInHostTool, SavedStateComesBackInTheNextRun)
{
    const auto state = folder.getChildFile ("qelm.state").getFullPathName();

    const auto saved = run ({ "--text", "width=+6 dB", "--set", "stereoize=0.25", "--text", "noiseMidLowCut=1k",
                              "--save-state", state });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;

    const auto loaded = run ({ "--load-state", state, "--list" });
    ASSERT_EQ (loaded.exitCode, 0) << loaded.output;

    // The table's columns start where their headings do.
    const auto lines = juce::StringArray::fromLines (loaded.output);
    const auto& heading = lines[0];
    // The id column runs from where the "id" heading starts up to where "name" starts, and the
    // current text runs from "current" to the end of the line; an id found on no line gives an
    // empty string, which fails the comparison.
    const auto currentTextOf = [&] (const juce::String& id)
    {
        for (const auto& line : lines)
            if (line.substring (heading.indexOf ("id"), heading.indexOf ("name")).trim() == id)
                return line.substring (heading.indexOf ("current")).trim();

        return juce::String();
    };

    EXPECT_EQ (currentTextOf ("width"), "+6.0 dB");
    EXPECT_EQ (currentTextOf ("stereoize"), "25%");
    EXPECT_EQ (currentTextOf ("noiseMidLowCut"), "1 kHz");
    // This parameter was never set in the saving run, so it must still show 20 Hz, and loading the
    // state must not have changed it.
    EXPECT_EQ (currentTextOf ("noiseSideLowCut"), "20 Hz");
}

} // namespace HostingTests
