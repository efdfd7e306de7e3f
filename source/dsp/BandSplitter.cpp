/*
 * Splits two channels into a low band and a high band. prepare() computes bilinear-transform
 * Butterworth low-pass and high-pass coefficients and clears the state of two cascaded stages per
 * band and channel. Processing needs it first, because the state vectors are empty until then.
 * With GCC or Clang, processStereo copies the state into four vector lanes (low left, low right,
 * high left, high right), filters, and writes the state back. Otherwise it calls runStage on the
 * stored state in place. Both paths flush outputs below the smallest normal float to zero.
 */
#include "BandSplitter.h"

#include <algorithm>

void BandSplitter::prepare (float newSampleRate)
{
    sampleRate = newSampleRate;

    // Each stage holds two channels of {x1, x2, y1, y2}.
    for (auto* stage : { &lowPassStage1, &lowPassStage2, &highPassStage1, &highPassStage2 })
        stage->assign (2, std::vector<float> (4, 0.0f));

    lowPassCoefficients.assign (5, 0.0f);
    highPassCoefficients.assign (5, 0.0f);

    constexpr auto piTimesCrossover = 376.99112f; // pi x 120 Hz
    constexpr auto sqrt2 = 1.4142135f;

    // At rates below twice the crossover its prewarped frequency would lie beyond Nyquist, where
    // the sections turn unstable; the split then sits just below Nyquist, as the noise filters'
    // cutoffs do.
    constexpr auto belowNyquist = 3.1415927f / 2.01f;
    // At 48 kHz warped is about 0.00785. At a 200 Hz rate, 1.885 exceeds π/2.01 ≈ 1.563, so the
    // clamp applies.
    const auto warped = std::min (piTimesCrossover / sampleRate, belowNyquist);

    {
        // c is the cotangent of the warped frequency. At 48 kHz c ≈ 127.3, so b0 ≈ 1/(1 + 180 +
        // 16208) ≈ 6.1e-5.
        const auto c = 1.0f / std::tan (warped);
        const auto b0 = 1.0f / (1.0f + sqrt2 * c + c * c);
        // The order is {b0, b1, b2, a1, a2}, as runStage expects; multiplying by b0 normalises a1
        // and a2 by a0.
        lowPassCoefficients = { b0, 2.0f * b0, b0, 2.0f * (1.0f - c * c) * b0, (1.0f - sqrt2 * c + c * c) * b0 };
    }

    {
        // The high pass uses the tangent itself, the reciprocal of c, which mirrors the low-pass
        // terms and flips the sign of b1.
        const auto t = std::tan (warped);
        const auto b0 = 1.0f / (1.0f + sqrt2 * t + t * t);
        highPassCoefficients = { b0, -2.0f * b0, b0, 2.0f * (t * t - 1.0f) * b0, (1.0f - sqrt2 * t + t * t) * b0 };
    }

    // This reports the same clamp in Hz: 120 at ordinary rates, and 200 / 2.01 ≈ 99.5 at a 200 Hz
    // rate.
    crossoverHz = std::min (120.0f, sampleRate / 2.01f);
}

#if defined(__GNUC__) || defined(__clang__)
namespace
{
// Four lanes: low pass of channel 0, low pass of channel 1, high pass of channel 0, high pass of channel 1.
using Lanes = float __attribute__ ((vector_size (16)));
using LaneMask = int __attribute__ ((vector_size (16)));

struct StageLanes
{
    Lanes x1, x2, y1, y2;
};

// Lanes 0 and 1 get the low-pass value and lanes 2 and 3 the high-pass value, matching the lane
// order of the input.
Lanes splat (float low, float high) { return Lanes { low, low, high, high }; }

StageLanes loadStage (const std::vector<std::vector<float>>& low, const std::vector<std::vector<float>>& high)
{
    StageLanes s;

    for (int k = 0; k < 4; ++k)
    {
        // k < 2 selects the band and k % 2 the channel, e.g. lane 3 is the high pass of channel 1.
        const auto& state = (k < 2 ? low : high)[(size_t) (k % 2)];
        s.x1[k] = state[0];
        s.x2[k] = state[1];
        s.y1[k] = state[2];
        s.y2[k] = state[3];
    }

    return s;
}

// This is the inverse of loadStage, so the next call resumes from the same history.
void storeStage (const StageLanes& s, std::vector<std::vector<float>>& low, std::vector<std::vector<float>>& high)
{
    for (int k = 0; k < 4; ++k)
    {
        auto& state = (k < 2 ? low : high)[(size_t) (k % 2)];
        state[0] = s.x1[k];
        state[1] = s.x2[k];
        state[2] = s.y1[k];
        state[3] = s.y2[k];
    }
}
} // namespace

void BandSplitter::processStereo (const float* left, const float* right,
                                  float* lowLeft, float* highLeft, float* lowRight, float* highRight, int count) noexcept
{
    const auto& lp = lowPassCoefficients;
    const auto& hp = highPassCoefficients;
    const auto b0 = splat (lp[0], hp[0]), b1 = splat (lp[1], hp[1]), b2 = splat (lp[2], hp[2]);
    const auto a1 = splat (lp[3], hp[3]), a2 = splat (lp[4], hp[4]);
    const auto smallest = Lanes { 1.17549435e-38f, 1.17549435e-38f, 1.17549435e-38f, 1.17549435e-38f };
    const auto magnitudeBits = LaneMask { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };

    auto first = loadStage (lowPassStage1, highPassStage1);
    auto second = loadStage (lowPassStage2, highPassStage2);

    const auto run = [&] (StageLanes& s, Lanes in)
    {
        auto y = b0 * in + b1 * s.x1 + b2 * s.x2 - a1 * s.y1 - a2 * s.y2;
        // Clearing the sign bit gives |y|. Lanes below the smallest normal compare as all ones,
        // and the inverted mask zeroes them, as runStage's abs test does.
        const auto magnitude = (Lanes) ((LaneMask) y & magnitudeBits);
        y = (Lanes) ((LaneMask) y & ~(magnitude < smallest));
        s.x2 = s.x1;
        s.x1 = in;
        s.y2 = s.y1;
        s.y1 = y;
        return y;
    };

    for (int i = 0; i < count; ++i)
    {
        // The input lanes are L, R, L, R, and the first stage's output feeds the second, as the
        // nested runStage calls do.
        const auto out = run (second, run (first, Lanes { left[i], right[i], left[i], right[i] }));
        lowLeft[i] = out[0];
        lowRight[i] = out[1];
        highLeft[i] = out[2];
        highRight[i] = out[3];
    }

    // The state lives in lanes during the loop, so it has to be copied back or the next block
    // would restart from stale history.
    storeStage (first, lowPassStage1, highPassStage1);
    storeStage (second, lowPassStage2, highPassStage2);
}
#else
void BandSplitter::processStereo (const float* left, const float* right,
                                  float* lowLeft, float* highLeft, float* lowRight, float* highRight, int count) noexcept
{
    const auto* lp = lowPassCoefficients.data();
    const auto* hp = highPassCoefficients.data();

    for (int i = 0; i < count; ++i)
    {
        // Each output chains stage 1 into stage 2 for its band and channel, updating the stored
        // state directly.
        lowLeft[i] = runStage (lp, lowPassStage2[0].data(), runStage (lp, lowPassStage1[0].data(), left[i]));
        highLeft[i] = runStage (hp, highPassStage2[0].data(), runStage (hp, highPassStage1[0].data(), left[i]));
        lowRight[i] = runStage (lp, lowPassStage2[1].data(), runStage (lp, lowPassStage1[1].data(), right[i]));
        highRight[i] = runStage (hp, highPassStage2[1].data(), runStage (hp, highPassStage1[1].data(), right[i]));
    }
}
#endif
