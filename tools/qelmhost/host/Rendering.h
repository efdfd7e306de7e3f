#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace QelmHost
{

struct RenderOptions
{
    double sampleRate = 48000.0;
    int blockSize = 512;         // the largest block the plug-in is given
    bool varyBlockSize = false;  // blocks of 0 to blockSize samples, a fixed pseudo-random sequence
};

/** Gives the instance equal mono or stereo input and output buses. */
bool setChannelCount (juce::AudioPluginInstance& instance, int numChannels);

/** Prepares the instance for the buffer's channel count and runs it over the buffer in place,
    block by block, as a host's render thread would; then releases its resources.
*/
bool render (juce::AudioPluginInstance& instance,
             juce::AudioBuffer<float>& audio,
             const RenderOptions& options,
             juce::String& error);

/** A test signal with different content in each channel: a tone sweep under a quiet chord. */
juce::AudioBuffer<float> makeTestSignal (int numChannels, double sampleRate, double seconds);

} // namespace QelmHost
