/*
 * Computes the coefficients that processSample reads. reset stores the rate and form, clears one
 * two-value state and three coefficients, and sets the cutoff ceiling. setCutoff must follow
 * reset. The first-order forms use only coefficients[1], and the second-order forms use all three
 * plus lowPassTerm.
 */
namespace QN
{

void BasicFilters::reset (double newSampleRate, FilterType type)
{
    filterType = type;
    sampleRate = (float) newSampleRate;

    states.assign (1, std::vector<float> (2, 0.0f));
    coefficients.assign (3, 0.0f);

    firstOrder = (type == onePoleLowPass || type == onePoleHighPass || type == onePoleAllPass);
    maxCutoff = sampleRate / 2.01f;
}

void BasicFilters::setCutoff (float cutoff) noexcept
{
    // The ceiling is fs / 2.01 (about 23881 Hz at 48 kHz), which keeps the tangent's angle below
    // pi/2.
    const auto fc = juce::jmin (maxCutoff, cutoff);

    // Prewarped gain, tan (pi fc / fs), kept in the same single-precision steps as always.
    const auto T = 1.0f / sampleRate;
    const auto g = (2.0f / T) * std::tan (juce::MathConstants<float>::twoPi * fc * T / 2.0f) * T / 2.0f;

    if (firstOrder)
    {
        coefficients[1] = g / (1.0f + g);
        return;
    }

    constexpr auto R2 = 1.4144272f;
    coefficients[0] = 1.0f / (1.0f + R2 * g + g * g);
    coefficients[1] = g;
    coefficients[2] = R2 + g;

    const auto ratio = sampleRate / (2.0f * fc);
    lowPassTerm = 1.0f / (g * (ratio * ratio));
}

} // namespace QN
