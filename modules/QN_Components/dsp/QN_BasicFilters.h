#pragma once

namespace QN
{

/** A single-channel trapezoidal (topology-preserving) filter in a first-order or a
    state-variable second-order form. Allocates only in reset(); processSample() is
    constant time and relies on the caller's flush-to-zero mode for denormals.
*/
class BasicFilters
{
public:
    enum FilterType
    {
        onePoleLowPass = 0,
        svfLowPass = 1,
        onePoleHighPass = 2,
        svfHighPass = 3,
        onePoleAllPass = 4,
        svfBandPass = 5,
        svfNotch = 6
    };

    BasicFilters() = default;

    /** Prepares the filter for a rate and a form; clears state and coefficients. */
    void reset (double newSampleRate, FilterType type);

    /** Tunes the filter; cutoffs above getMaxCutoff() are lowered to it. */
    void setCutoff (float cutoff) noexcept;

    /** Filters one sample. Only valid after reset(). */
    float processSample (float x) noexcept
    {
        auto* s = states[0].data();
        const auto* c = coefficients.data();

        if (firstOrder)
        {
            const auto G = c[1];
            const auto v = (x - s[0]) * G;
            const auto lp = s[0] + v;
            s[0] = lp + v;
            const auto hp = x - lp;

            if (filterType == onePoleHighPass)
                return hp;

            if (filterType == onePoleAllPass)
                return lp - hp;

            // The low-pass output keeps a floor of G towards half the sample rate.
            return lp + G * hp;
        }

        const auto h = c[0];
        const auto g = c[1];
        const auto s1 = s[0];
        const auto s2 = s[1];

        const auto hp = (x - c[2] * s1 - s2) * h;
        const auto w = g * hp;
        const auto bp = juce::jlimit (-1.0f, 1.0f, w + s1);
        const auto lp = g * bp + s2;

        s[0] = bp + w;
        s[1] = g * bp + lp;

        if (filterType == svfHighPass)
            return hp;

        if (filterType == svfBandPass)
            return bp;

        if (filterType == svfNotch)
            return hp + lp;

        return lp + lowPassTerm * s1;
    }

    FilterType getFilterType() const noexcept { return filterType; }
    float getSampleRate() const noexcept { return sampleRate; }
    float getMaxCutoff() const noexcept { return maxCutoff; }
    bool isFirstOrder() const noexcept { return firstOrder; }

private:
    std::vector<std::vector<float>> states;
    std::vector<float> coefficients;
    FilterType filterType = onePoleLowPass;
    float sampleRate = 44100.0f;
    float lowPassTerm = 0.0f;
    bool firstOrder = true;
    float maxCutoff = 20000.0f;
};

} // namespace QN
