#pragma once

#include "PluginProcessor.h"

#include <cmath>
#include <complex>
#include <functional>

namespace ChainTest
{
inline constexpr double pi = 3.14159265358979323846;
inline constexpr double sqrt2 = 1.41421356237309504880;

/** Drives a processor the way a host does: layout and rate, prepare, then blocks. */
struct Host
{
    explicit Host (double rate, int channels = 2, int blockSize = 512)
        : Host (std::make_unique<QELMAudioProcessor>(), rate, channels, blockSize)
    {
    }

    Host (std::unique_ptr<QELMAudioProcessor> owned, double rate, int inputs, int outputs, int blockSize)
        : owner (std::move (owned)), processor (*owner)
    {
        owner->setPlayConfigDetails (inputs, outputs, rate, blockSize);
        owner->prepareToPlay (rate, blockSize);
    }

    Host (std::unique_ptr<QELMAudioProcessor> owned, double rate, int channels, int blockSize)
        : Host (std::move (owned), rate, channels, channels, blockSize)
    {
    }

    /** Sets a parameter as the host's automation does and returns the raw value the chain reads. */
    float set (const char* id, float normalisedValue)
    {
        owner->apvts.getParameter (id)->setValueNotifyingHost (normalisedValue);
        return owner->apvts.getRawParameterValue (id)->load();
    }

    float raw (const char* id) const { return owner->apvts.getRawParameterValue (id)->load(); }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    /** Runs a whole signal through in blocks of the given size, in place. */
    void processInBlocks (juce::AudioBuffer<float>& signal, int blockSize)
    {
        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            const auto length = std::min (blockSize, signal.getNumSamples() - start);
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, length);
            process (block);
        }
    }

    /** Drains a meter queue into a vector. */
    static std::vector<QELMAudioProcessor::VectorscopeDataType> drain (SpscQueue<QELMAudioProcessor::VectorscopeDataType>& queue)
    {
        std::vector<QELMAudioProcessor::VectorscopeDataType> pairs;
        QELMAudioProcessor::VectorscopeDataType pair;

        while (queue.tryDequeue (pair))
            pairs.push_back (pair);

        return pairs;
    }

    std::unique_ptr<QELMAudioProcessor> owner;
    juce::AudioProcessor& processor;
};

/** Stereo white noise in -amplitude..amplitude from a fixed seed. */
inline juce::AudioBuffer<float> makeNoise (int channels, int samples, float amplitude, juce::int64 seed = 1234)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);

    return buffer;
}

/** Side gain and loudness gain for a raw width value, in double precision. */
inline std::pair<double, double> widthGains (double w)
{
    if (w <= 0.5)
        return { 2.0 * w, 1.0 };

    const auto u = (w - 0.5) * 2.0;
    return { std::pow (10.0, u), std::pow (10.0, -14.142136 * u / 20.0) };
}

/** Complex response of the 120 Hz crossover's bands at a frequency (low, high). */
inline std::pair<std::complex<double>, std::complex<double>> crossoverResponse (double frequency, double rate)
{
    const auto omega = std::tan (pi * frequency / rate) / std::tan (pi * 120.0 / rate);
    const std::complex<double> s (0.0, omega);
    const auto denominator = s * s + sqrt2 * s + 1.0;
    const auto low = 1.0 / denominator;
    const auto high = s * s / denominator;
    return { low * low, high * high };
}
} // namespace ChainTest
