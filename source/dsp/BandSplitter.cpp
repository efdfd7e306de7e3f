#include "BandSplitter.h"

void BandSplitter::prepare (float newSampleRate)
{
    sampleRate = newSampleRate;

    for (auto* stage : { &lowPassStage1, &lowPassStage2, &highPassStage1, &highPassStage2 })
        stage->assign (2, std::vector<float> (4, 0.0f));

    lowPassCoefficients.assign (5, 0.0f);
    highPassCoefficients.assign (5, 0.0f);

    constexpr auto piTimesCrossover = 376.99112f; // pi x 120 Hz
    constexpr auto sqrt2 = 1.4142135f;

    {
        const auto c = 1.0f / std::tan (piTimesCrossover / sampleRate);
        const auto b0 = 1.0f / (1.0f + sqrt2 * c + c * c);
        lowPassCoefficients = { b0, 2.0f * b0, b0, 2.0f * (1.0f - c * c) * b0, (1.0f - sqrt2 * c + c * c) * b0 };
    }

    {
        const auto t = std::tan (piTimesCrossover / sampleRate);
        const auto b0 = 1.0f / (1.0f + sqrt2 * t + t * t);
        highPassCoefficients = { b0, -2.0f * b0, b0, 2.0f * (t * t - 1.0f) * b0, (1.0f - sqrt2 * t + t * t) * b0 };
    }

    crossoverHz = 120.0f;
}
