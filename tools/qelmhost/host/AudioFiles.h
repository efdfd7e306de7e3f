#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace QelmHost
{

/** Reads a whole mono or stereo audio file (WAV or AIFF). */
bool readAudioFile (const juce::File& file,
                    juce::AudioBuffer<float>& audio,
                    double& sampleRate,
                    juce::String& error);

/** Writes a 32-bit float WAV file through a temporary file, so a failed write leaves no half file. */
bool writeWavFile (const juce::File& file,
                   const juce::AudioBuffer<float>& audio,
                   double sampleRate,
                   juce::String& error);

/** True when a file could be created or replaced at this path. */
bool canWriteTo (const juce::File& file);

/** True when both paths name the same file, through links and relative parts too. */
bool isSameFile (const juce::File& a, const juce::File& b);

} // namespace QelmHost
