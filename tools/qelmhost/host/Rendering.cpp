/*
 * Runs a hosted plug-in over a buffer in place and makes the test signal used when there is no
 * input file. render sets the bus layout to the buffer's channel count and prepares the instance.
 * It then feeds consecutive block views of the buffer with an empty MIDI buffer and releases the
 * instance again.
 */
#include "Rendering.h"

namespace QelmHost
{

bool setChannelCount (juce::AudioPluginInstance& instance, int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    // The count is tested before setBusesLayout, so anything but 1 or 2 fails without touching the
    // layout.
    return (numChannels == 1 || numChannels == 2) && instance.setBusesLayout (layout);
}

bool render (juce::AudioPluginInstance& instance,
             juce::AudioBuffer<float>& audio,
             const RenderOptions& options,
             juce::String& error)
{
    const auto numChannels = audio.getNumChannels();

    if (options.blockSize < 1)
    {
        error = "the block size must be at least 1";
        return false;
    }

    // Released before the layout changes and prepared again afterwards with this rate and largest
    // block size.
    instance.releaseResources();

    if (! setChannelCount (instance, numChannels))
    {
        error = "the plug-in does not accept " + juce::String (numChannels) + " channel(s) in and out";
        return false;
    }

    instance.prepareToPlay (options.sampleRate, options.blockSize);

    // The fixed seed repeats the same block sizes on every run, so varied-block renders can be
    // compared; each size falls between 0 and blockSize.
    juce::Random blockSizes (1);
    juce::MidiBuffer midi;
    const auto total = audio.getNumSamples();

    for (int start = 0; start < total;)
    {
        const auto length = juce::jmin (total - start,
                                        options.varyBlockSize ? blockSizes.nextInt (options.blockSize + 1)
                                                              : options.blockSize);

        // A view onto the same channel data from start onward, so the plug-in writes straight into
        // audio.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), numChannels, start, length);
        instance.processBlock (block, midi);
        // Cleared each block so any events the plug-in leaves are not handed back to it next time.
        midi.clear();
        start += length;
    }

    instance.releaseResources();
    return true;
}

juce::AudioBuffer<float> makeTestSignal (int numChannels, double sampleRate, double seconds)
{
    const auto numSamples = juce::roundToInt (seconds * sampleRate);
    juce::AudioBuffer<float> signal (numChannels, juce::jmax (0, numSamples));

    const auto twoPi = juce::MathConstants<double>::twoPi;
    double sweepPhase = 0.0;

    for (int i = 0; i < signal.getNumSamples(); ++i)
    {
        const auto t = i / sampleRate;
        // progress runs from 0 to 1, so the sweep frequency 40 * 200^progress goes from 40 Hz to 8
        // kHz, about 566 Hz halfway. Its phase is summed sample by sample because the frequency
        // keeps changing.
        const auto progress = seconds > 0.0 ? t / seconds : 0.0;

        // A sweep from 40 Hz to 8 kHz, panned from left to right, over a chord that differs per channel.
        sweepPhase += twoPi * 40.0 * std::pow (200.0, progress) / sampleRate;
        const auto sweep = 0.3 * std::sin (sweepPhase);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            // In stereo the left channel fades from full sweep to none as the right rises; mono
            // keeps half. The chord is 220 and 550 Hz on channel 0 and 330 and 825 Hz on channel
            // 1.
            const auto pan = numChannels == 1 ? 0.5 : (channel == 0 ? 1.0 - progress : progress);
            const auto chord = 0.1 * std::sin (twoPi * (220.0 + 110.0 * channel) * t)
                               + 0.05 * std::sin (twoPi * (550.0 + 275.0 * channel) * t);

            signal.setSample (channel, i, (float) (sweep * pan + chord));
        }
    }

    return signal;
}

} // namespace QelmHost
