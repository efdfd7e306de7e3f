#include "PluginProcessor.h"

// The audio chain: what a block reads from the parameters and what happens to every sample.

namespace
{
constexpr auto sqrt2 = 1.4142135f;

// Beyond this magnitude a sample is no signal but a fault; larger values could overflow x²
// in the detectors. Such a frame is treated as silence so that no state is poisoned.
constexpr auto inputLimit = 1.0e15f;

float dbToGain (float db) noexcept
{
    return std::pow (10.0f, db / 20.0f);
}
} // namespace

void QELMAudioProcessor::readParameters() noexcept
{
    const auto& p = rawParameters;

    const auto midAmount = p.noiseMidAmt.load();
    const auto sideAmount = p.noiseSideAmt.load();
    noiseActive = { midAmount != 0.0f, sideAmount != 0.0f };

    if (midAmount != 0.0f)
        noiseOffsetDb[0] = midAmount * 60.0f - 50.0f;

    if (sideAmount != 0.0f)
        noiseOffsetDb[1] = sideAmount * 60.0f - 50.0f;

    for (auto [detector, release] : { std::pair (&midDetector, p.noiseMidRls), std::pair (&sideDetector, p.noiseSideRls) })
    {
        detector->setTimes (0.0f, release.load() * 100.0f);
        detector->logOutput = true;
        detector->squareInput = true;
    }

    const float cuts[] = { p.noiseMidLowCut.load(), p.noiseMidHighCut.load(),
                           p.noiseSideLowCut.load(), p.noiseSideHighCut.load() };
    QN::BasicFilters* const filters[] = { &midLowCut, &midHighCut, &sideLowCut, &sideHighCut };

    for (size_t i = 0; i < 4; ++i)
    {
        if (cuts[i] != lastCutoffValues[i])
        {
            lastCutoffValues[i] = cuts[i];
            const auto& range = (i % 2 == 0) ? lowCutRange : highCutRange;
            filters[i]->setCutoff (range.convertFrom0to1 (cuts[i]));
        }
    }

    const auto w = p.width.load();

    if (w <= 0.5f)
    {
        sideGain = 2.0f * w;
        autoGain = 1.0f;
    }
    else
    {
        const auto u = (w - 0.5f) * 2.0f;
        sideGain = dbToGain (20.0f * u);
        autoGain = dbToGain (-14.142136f * u);
    }

    widthAutoGainOn = p.widthAutoGain.load() != 0.0f;
    stereoizeAmount = p.stereoize.load();
    bassMonoOn = p.bassMono.load() != 0.0f;
    bypassAllOn = p.bypassAll.load() != 0.0f;
    bypassNoiseMidOn = p.bypassNoiseMid.load() != 0.0f;
    bypassNoiseSideOn = p.bypassNoiseSide.load() != 0.0f;
}

void QELMAudioProcessor::processSamples (float* left, float* right, int numSamples) noexcept
{
    // Block settings in locals, so that stores into the buffer do not force them to be reloaded.
    const auto stereoize = stereoizeAmount;
    const auto widthGain = sideGain;
    const auto autoGainOn = widthAutoGainOn;
    const auto loudness = autoGain;
    const auto bassMono = bassMonoOn;
    const auto midNoiseAllowed = ! bypassNoiseMidOn;
    const auto sideNoiseAllowed = ! bypassNoiseSideOn;
    auto midNoiseOn = noiseActive[0];
    auto sideNoiseOn = noiseActive[1];

    // 10^((level dB + offset) / 20) is the linear level times 10^(offset / 20).
    const auto midNoiseGain = dbToGain (noiseOffsetDb[0]);
    const auto sideNoiseGain = dbToGain (noiseOffsetDb[1]);

    NoiseDraw noise (noiseRandom);

    // Samples go through in runs: first everything up to the return to left and right, then the
    // crossover over the whole run (its four paths side by side), then meters and output.
    constexpr int runLength = 64;
    float runLeft[runLength], runRight[runLength];
    float lowLeft[runLength], highLeft[runLength], lowRight[runLength], highRight[runLength];
    bool runFaulty[runLength];

    for (int start = 0; start < numSamples; start += runLength)
    {
        const auto count = std::min (runLength, numSamples - start);

        for (int j = 0; j < count; ++j)
        {
            auto L = left[start + j];
            auto R = right[start + j];

            const auto ordinary = std::abs (L) <= inputLimit && std::abs (R) <= inputLimit;
            runFaulty[j] = ! ordinary;

            if (! ordinary)
            {
                L = 0.0f;
                R = 0.0f;
            }

            const auto midIn = (L + R) / sqrt2;
            const auto x = (std::abs (L) + std::abs (R)) * 0.5f;
            const auto midLevel = midDetector.processLevel (x);
            const auto sideLevel = sideDetector.processLevel (x);

            if (midLevel <= EnvelopeDetector::silenceLevel)
                midNoiseOn = false;

            if (sideLevel <= EnvelopeDetector::silenceLevel)
                sideNoiseOn = false;

            const auto s = stereoize * stereoizeDelay.process (midIn);
            L = L + s;
            R = R - s;

            auto mid = (L + R) / sqrt2;
            auto side = (L - R) / sqrt2 * widthGain;

            if (autoGainOn)
            {
                mid = mid * loudness;
                side = side * loudness;
            }

            if (midNoiseOn && midNoiseAllowed)
            {
                const auto A = midLevel * midNoiseGain;
                const auto n = noise.next() * A - 0.5f * A;
                mid = mid + midHighCut.processSample (midLowCut.processSample (n));
            }

            if (sideNoiseOn && sideNoiseAllowed)
            {
                const auto A = sideLevel * sideNoiseGain;
                const auto n = noise.next() * A - 0.5f * A;
                side = side + sideHighCut.processSample (sideLowCut.processSample (n));
            }

            runLeft[j] = (mid + side) / sqrt2;
            runRight[j] = (mid - side) / sqrt2;
        }

        if (bassMono)
        {
            bandSplitter.processStereo (runLeft, runRight, lowLeft, highLeft, lowRight, highRight, count);

            for (int j = 0; j < count; ++j)
            {
                const auto low = (lowLeft[j] + lowRight[j]) * 0.5f;
                runLeft[j] = low + highLeft[j];
                runRight[j] = low + highRight[j];
            }

            splitterOutputs[0][0] = lowLeft[count - 1];
            splitterOutputs[0][1] = highLeft[count - 1];
            splitterOutputs[1][0] = lowRight[count - 1];
            splitterOutputs[1][1] = highRight[count - 1];
        }

        for (int j = 0; j < count; ++j)
        {
            auto L = runLeft[j];
            auto R = runRight[j];

            if (runFaulty[j])
            {
                L = 0.0f;
                R = 0.0f;
            }

            vectorscopeQueue.tryEnqueue ({ (L + R) / sqrt2, (L - R) / sqrt2 });
            correlometerQueue.tryEnqueue ({ L, R });

            // With one channel both pointers are the same, and R is written last.
            left[start + j] = L;
            right[start + j] = R;
        }
    }

    noise.storeInto (noiseRandom);
    noiseActive = { midNoiseOn, sideNoiseOn };
}
