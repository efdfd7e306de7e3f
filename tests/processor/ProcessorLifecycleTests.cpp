/*
 * Checks QELMAudioProcessor's observable behaviour through gtest: its defaults before any
 * preparation, how prepareToPlay and releaseResources affect the values the editor reads, which
 * bus layouts it accepts, and its single program. Each test builds its own processor, so no state
 * carries from one test to the next. The layout test builds BusesLayout values with makeLayout and
 * passes them to checkBusesLayoutSupported, printing the channel sets of any case that fails.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

Layout makeLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    Layout layout;

    // A disabled input set adds no input bus at all, so {none, stereo} yields a layout with zero
    // input buses rather than one disabled bus.
    if (! input.isDisabled())
        layout.inputBuses.add (input);

    // The output bus is added unconditionally; every case in the table supplies an enabled output
    // set.
    layout.outputBuses.add (output);
    return layout;
}
} // namespace

TEST (ProcessorLifecycle, FreshInstanceIsUnpreparedWithDefaults)
{
    QELMAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "QELM");
    EXPECT_FALSE (processor.readyForEditor.load());
    EXPECT_EQ (processor.editorSampleRate.load(), 44100.0f);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (ProcessorLifecycle, PrepareStoresRateAndStaysReady)
{
    QELMAudioProcessor processor;

    processor.prepareToPlay (44100.0, 512);
    EXPECT_TRUE (processor.readyForEditor.load());
    EXPECT_EQ (processor.editorSampleRate.load(), 44100.0f);

    // releaseResources clears neither the ready flag nor the stored rate; only the next
    // prepareToPlay replaces the rate, as the 96000 call below shows.
    processor.releaseResources();
    EXPECT_TRUE (processor.readyForEditor.load());
    EXPECT_EQ (processor.editorSampleRate.load(), 44100.0f);

    processor.prepareToPlay (96000.0, 64);
    EXPECT_TRUE (processor.readyForEditor.load());
    EXPECT_EQ (processor.editorSampleRate.load(), 96000.0f);
}

TEST (ProcessorLifecycle, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    QELMAudioProcessor processor;

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto none = juce::AudioChannelSet::disabled();

    struct Case { juce::AudioChannelSet input, output; bool supported; };

    // Only equal mono or stereo sets on both sides pass; mismatched widths, a missing input, and
    // wider formats such as LCR, quad and 5.1 are all refused.
    const Case cases[] = {
        { mono, mono, true },
        { stereo, stereo, true },
        { mono, stereo, false },
        { stereo, mono, false },
        { none, stereo, false },
        { none, mono, false },
        { juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR(), false },
        { juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic(), false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
    };

    // The streamed descriptions name the failing input and output sets, since the loop reports no
    // case index.
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (makeLayout (c.input, c.output)), c.supported)
            << c.input.getDescription() << " -> " << c.output.getDescription();
}

TEST (ProcessorLifecycle, SingleUnnamedProgramThatNothingChanges)
{
    QELMAudioProcessor processor;

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());

    // Selecting program 0 and renaming it are expected to leave the count, the index and the empty
    // name unchanged.
    processor.setCurrentProgram (0);
    processor.changeProgramName (0, "Something");

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
}
