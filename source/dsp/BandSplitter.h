#pragma once

#include <cmath>
#include <vector>

/** A two-channel, two-band Linkwitz-Riley crossover (two identical second-order Butterworth
    sections per band) at 120 Hz, or just below Nyquist at rates under 241.2 Hz. Allocates only
    in prepare(); process() is constant time and flushes each stage's output below the smallest
    normal float.
*/
class BandSplitter
{
public:
    BandSplitter() = default;

    /** Prepares two channels at the given rate and clears their states. */
    void prepare (float newSampleRate);

    /** Filters one sample of channel 0 or 1: out[0] = low band, out[1] = high band. */
    void process (float x, int channel, std::vector<float>& out) noexcept
    {
        const auto ch = (size_t) channel;

        const auto low = runStage (lowPassCoefficients.data(), lowPassStage2[ch].data(),
                                   runStage (lowPassCoefficients.data(), lowPassStage1[ch].data(), x));
        out[0] = low;

        const auto high = runStage (highPassCoefficients.data(), highPassStage2[ch].data(),
                                    runStage (highPassCoefficients.data(), highPassStage1[ch].data(), x));
        out[1] = high;
    }

    /** Both channels over a run of samples: the same arithmetic, in the same order, as calling
        process() for channel 0 and then channel 1 at every sample, but with the four filter
        paths computed side by side. Nothing allocates.
    */
    void processStereo (const float* left, const float* right,
                        float* lowLeft, float* highLeft, float* lowRight, float* highRight, int count) noexcept;

    float getSampleRate() const noexcept { return sampleRate; }
    float getCrossoverHz() const noexcept { return crossoverHz; }

private:
    // Direct form I; c = {b0, b1, b2, a1, a2}, s = {x1, x2, y1, y2}.
    static float runStage (const float* c, float* s, float in) noexcept
    {
        auto y = c[0] * in + c[1] * s[0] + c[2] * s[1] - c[3] * s[2] - c[4] * s[3];

        if (std::abs (y) < 1.17549435e-38f)
            y = 0.0f;

        s[1] = s[0];
        s[0] = in;
        s[3] = s[2];
        s[2] = y;
        return y;
    }

    float sampleRate = 44100.0f;
    float crossoverHz = 0.0f;
    std::vector<float> lowPassCoefficients, highPassCoefficients;
    std::vector<std::vector<float>> lowPassStage1, lowPassStage2, highPassStage1, highPassStage2;
};
