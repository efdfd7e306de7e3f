/*
 * Tests QN::BasicFilters, which reset sets to one of seven one-pole or state-variable forms at a
 * given rate, and setCutoff tunes. Responses are measured from the impulse response and compared
 * with the analog prototypes, evaluated through s = j tan (w / 2) / g. Further tests check the
 * defaults, the cutoff limit of rate / 2.01, the output before any cutoff is set, the one-pole low
 * pass floor at half the rate, direct current, and the bound on the band output.
 */
#include <gtest/gtest.h>

#include <QN_Components/QN_Components.h>

#include <complex>

namespace
{
using Type = QN::BasicFilters::FilterType;
constexpr double pi = 3.14159265358979323846;

QN::BasicFilters makeFilter (double rate, Type type, float cutoff)
{
    // Returned by value; measuredResponse takes a copy, so each measurement starts from this
    // unused state.
    QN::BasicFilters filter;
    filter.reset (rate, type);
    filter.setCutoff (cutoff);
    return filter;
}

/** The filter's response at a frequency, from its impulse response (long enough to have died out). */
std::complex<double> measuredResponse (QN::BasicFilters filter, double frequency, double rate, float impulse = 1.0f)
{
    std::complex<double> sum;

    for (int n = 0; n < 16384; ++n)
    {
        // Dividing by the impulse rescales the output to a unit impulse response.
        const auto y = filter.processSample (n == 0 ? impulse : 0.0f) / impulse;
        sum += (double) y * std::polar (1.0, -2.0 * pi * frequency / rate * n);
    }

    return sum;
}

/** The state-variable low pass: the plain low pass plus lowPassTerm times the first state before
    its update, which is 2 z^-1 / (1 + z^-1) times the band output. Written in z, so that it stays
    finite at half the rate.
*/
std::complex<double> stateVariableLowPass (double g, double cutoff, double frequency, double rate)
{
    const auto z = std::polar (1.0, 2.0 * pi * frequency / rate);
    // With a rate of 48000 and a cutoff of 1000, g = tan (π/48), about 0.0655, and (48000/2000)² =
    // 576, so lowPassTerm is about 1/37.7, or 0.0265.
    const auto lowPassTerm = 1.0 / (g * std::pow (rate / (2.0 * cutoff), 2.0));
    const auto denominator = (z - 1.0) * (z - 1.0) + 1.4144272 * g * (z * z - 1.0) + g * g * (z + 1.0) * (z + 1.0);
    return (g * g * (z + 1.0) * (z + 1.0) + 2.0 * lowPassTerm * g * (z - 1.0)) / denominator;
}

/** The analog prototypes at the prewarped frequency: s = j tan (w / 2) / g. */
std::complex<double> expectedResponse (Type type, double cutoff, double frequency, double rate)
{
    // The same limit as getMaxCutoff: a cutoff of 30000 at 44100 becomes 21940.3.
    const auto fc = std::min (cutoff, rate / 2.01);
    const auto g = std::tan (pi * fc / rate);
    // At exactly half the rate, tan (π/2) in double is about 1.6e16 rather than infinite. s is
    // then huge but finite, and each ratio settles at its limit.
    const std::complex<double> s (0.0, std::tan (pi * frequency / rate) / g);
    // G·s/(1 + s) tends to G as s grows, so the one-pole low pass keeps a floor of G at half the
    // rate instead of falling to zero.
    const auto G = g / (1.0 + g);
    const auto svfDenominator = s * s + 1.4144272 * s + 1.0;

    switch (type)
    {
        case Type::onePoleLowPass:  return 1.0 / (1.0 + s) + G * s / (1.0 + s);
        case Type::onePoleHighPass: return s / (1.0 + s);
        case Type::onePoleAllPass:  return (1.0 - s) / (1.0 + s);
        case Type::svfHighPass:     return s * s / svfDenominator;
        case Type::svfBandPass:     return s / svfDenominator;
        case Type::svfNotch:        return (s * s + 1.0) / svfDenominator;
        case Type::svfLowPass:      return stateVariableLowPass (g, fc, frequency, rate);
    }

    // Reached only for a value outside the seven listed forms; it returns zero.
    return {};
}
} // namespace

TEST (BasicFilters, ConstructionAndResetValues)
{
    QN::BasicFilters filter;
    EXPECT_EQ (filter.getFilterType(), Type::onePoleLowPass);
    EXPECT_EQ (filter.getSampleRate(), 44100.0f);
    // Before any reset the limit is 20000. After a reset it is always the rate / 2.01: 96000 gives
    // about 47761.
    EXPECT_EQ (filter.getMaxCutoff(), 20000.0f);
    EXPECT_TRUE (filter.isFirstOrder());

    const std::pair<Type, bool> forms[] = { { Type::onePoleLowPass, true }, { Type::svfLowPass, false },
                                            { Type::onePoleHighPass, true }, { Type::svfHighPass, false },
                                            { Type::onePoleAllPass, true }, { Type::svfBandPass, false },
                                            { Type::svfNotch, false } };

    for (auto [type, firstOrder] : forms)
    {
        filter.reset (96000.0, type);
        EXPECT_EQ (filter.getFilterType(), type);
        EXPECT_EQ (filter.isFirstOrder(), firstOrder) << type;
        EXPECT_EQ (filter.getSampleRate(), 96000.0f);
        EXPECT_EQ (filter.getMaxCutoff(), 96000.0f / 2.01f);
    }
}

TEST (BasicFilters, CutoffAboveTheLimitUsesTheLimit)
{
    auto limited = makeFilter (44100.0, Type::onePoleLowPass, 30000.0f);
    EXPECT_EQ (limited.getMaxCutoff(), 44100.0f / 2.01f);
    // The limit at 44100 is about 21940, below 21950.
    EXPECT_LT (limited.getMaxCutoff(), 21950.0f);

    auto atLimit = makeFilter (44100.0, Type::onePoleLowPass, 44100.0f / 2.01f);
    auto below = makeFilter (44100.0, Type::onePoleLowPass, 20000.0f);

    bool differsFromBelow = false;

    for (int n = 0; n < 64; ++n)
    {
        const auto x = (n % 3 == 0) ? 1.0f : -0.5f;
        const auto y = limited.processSample (x);
        EXPECT_EQ (y, atLimit.processSample (x));
        // The over-limit filter must match the one tuned at the limit exactly, and differ at least
        // once from one at 20000. So it is clamped to rate / 2.01 and not to the default limit.
        differsFromBelow |= (y != below.processSample (x));
    }

    EXPECT_TRUE (differsFromBelow);
}

TEST (BasicFilters, ZeroGainBeforeTheFirstCutoff)
{
    QN::BasicFilters highPass, lowPass;
    highPass.reset (48000.0, Type::onePoleHighPass);
    lowPass.reset (48000.0, Type::onePoleLowPass);

    for (const auto x : { 1.0f, -0.25f, 0.75f, 3.0f, -2.0f })
    {
        // Before any setCutoff, the high pass passes input unchanged and the low pass gives exact
        // zero.
        EXPECT_EQ (highPass.processSample (x), x);
        EXPECT_EQ (lowPass.processSample (x), 0.0f);
    }
}

TEST (BasicFilters, OnePoleLowPassKeepsAFloorOfGAtNyquist)
{
    auto filter = makeFilter (44100.0, Type::onePoleLowPass, 1000.0f);
    // tan (π·1000/44100) is about 0.0714, so G = 0.0714 / 1.0714, about 0.0666.
    const auto g = std::tan (pi * 1000.0 / 44100.0);
    const auto G = g / (1.0 + g);
    EXPECT_NEAR (G, 0.067, 0.001);

    float y = 0.0f;

    // Alternating ±1 is a tone at half the rate; after 2000 samples the output settles at
    // magnitude G.
    for (int n = 0; n < 2000; ++n)
        y = filter.processSample (n % 2 == 0 ? 1.0f : -1.0f);

    EXPECT_NEAR (std::abs (y), G, 1e-5);

    auto constant = makeFilter (44100.0, Type::onePoleLowPass, 1000.0f);

    for (int n = 0; n < 2000; ++n)
        y = constant.processSample (0.6f);

    // Direct current at 0.6 passes at unit gain.
    EXPECT_NEAR (y, 0.6f, 1e-6);
}

TEST (BasicFilters, ResponsesMatchTheirClosedForms)
{
    // Tuned at the limit, g is about 128: the rounding of the single-precision coefficients moves
    // the response near half the rate by about 1e-3, so that case gets a wider tolerance.
    struct Case { Type type; double rate; float cutoff; double tolerance = 2e-4; };

    const Case cases[] = {
        { Type::onePoleLowPass, 44100.0, 1000.0f },
        { Type::onePoleLowPass, 48000.0, 20000.0f },
        { Type::onePoleHighPass, 48000.0, 20.0f * 10.0f },
        { Type::onePoleHighPass, 96000.0, 5000.0f },
        { Type::onePoleAllPass, 44100.0, 2500.0f },
        { Type::svfHighPass, 48000.0, 1000.0f },
        { Type::svfBandPass, 48000.0, 1000.0f },
        { Type::svfNotch, 44100.0, 3000.0f },
        { Type::svfLowPass, 48000.0, 1000.0f },
        { Type::svfLowPass, 44100.0, 5000.0f },
        { Type::svfLowPass, 96000.0, 15000.0f },
        { Type::svfLowPass, 44100.0, 30000.0f, 2e-3 },
    };

    for (const auto& c : cases)
    {
        const auto filter = makeFilter (c.rate, c.type, c.cutoff);

        // Each case is also measured at half its own rate, which is where tuning at the limit
        // moves the response most.
        for (const auto frequency : { 0.0, 50.0, 300.0, 1000.0, 3000.0, 9000.0, 18000.0, c.rate / 2.0 })
        {
            // A 0.01 impulse keeps every output far from the ±1 bound placed on the band output,
            // so the measurement sees the linear response.
            const auto measured = measuredResponse (filter, frequency, c.rate, 0.01f);
            const auto expected = expectedResponse (c.type, c.cutoff, frequency, c.rate);
            EXPECT_NEAR (measured.real(), expected.real(), c.tolerance) << c.type << " at " << frequency << " Hz";
            EXPECT_NEAR (measured.imag(), expected.imag(), c.tolerance) << c.type << " at " << frequency << " Hz";
        }
    }
}

TEST (BasicFilters, StateVariableLowPassPassesDirectCurrent)
{
    auto filter = makeFilter (48000.0, Type::svfLowPass, 2000.0f);
    float y = 0.0f;

    for (int n = 0; n < 4000; ++n)
        y = filter.processSample (0.4f);

    // In stateVariableLowPass at z = 1, every term with z - 1 vanishes, leaving 4g² / 4g² = 1, so
    // direct current must pass at unit gain.
    EXPECT_NEAR (y, 0.4f, 1e-5);
}

TEST (BasicFilters, BandOutputNeverLeavesUnitRange)
{
    auto filter = makeFilter (48000.0, Type::svfBandPass, 800.0f);
    juce::Random random (7);
    float largest = 0.0f;

    for (int n = 0; n < 20000; ++n)
    {
        // Bursts of 40 samples: random values up to 1000, then 40 samples of -500, far outside
        // unit range.
        const auto x = (n / 40) % 2 == 0 ? 1000.0f * random.nextFloat() : -500.0f;
        const auto y = filter.processSample (x);
        ASSERT_LE (std::abs (y), 1.0f) << n;
        largest = std::max (largest, std::abs (y));
    }

    // The largest magnitude is exactly 1.0, so the output is clamped at the bound rather than
    // scaled below it.
    EXPECT_EQ (largest, 1.0f);
}
