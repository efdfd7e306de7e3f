/*
 * Tests BandSplitter, which splits one sample of a channel into a low band in out[0] and a high
 * band in out[1], keeping separate state for each channel. prepare sets the rate and a 120 Hz
 * crossover and clears that state. The bands' impulse responses are compared with
 * ChainTest::crossoverResponse, and the tests check direct current, channel independence,
 * clearing, and that processStereo over runs gives exactly what per-sample calls give.
 */
#include <gtest/gtest.h>

#include "ChainTestHost.h"
#include "dsp/BandSplitter.h"

namespace
{
using ChainTest::pi;

/** Both bands' responses of one channel at a frequency, from the impulse response. */
std::pair<std::complex<double>, std::complex<double>> measuredBands (float rate, double frequency, int channel)
{
    // The response at one frequency is found by correlating 65536 samples of the impulse response
    // with a complex phasor, a single-bin Fourier sum. At a rate of 48000 and 120 Hz, the phasor
    // turns by 2π·120/48000, about 0.0157 rad per sample.
    BandSplitter splitter;
    splitter.prepare (rate);
    std::vector<float> out { 0.0f, 0.0f };
    std::complex<double> low, high;

    for (int n = 0; n < 65536; ++n)
    {
        splitter.process (n == 0 ? 1.0f : 0.0f, channel, out);
        const auto phasor = std::polar (1.0, -2.0 * pi * frequency / rate * n);
        low += (double) out[0] * phasor;
        high += (double) out[1] * phasor;
    }

    return { low, high };
}
} // namespace

TEST (BandSplitter, ConstructionAndPreparation)
{
    BandSplitter splitter;
    // Before prepare the splitter reports a 44100 rate and a crossover of 0; only prepare sets the
    // 120 Hz crossover.
    EXPECT_EQ (splitter.getSampleRate(), 44100.0f);
    EXPECT_EQ (splitter.getCrossoverHz(), 0.0f);

    splitter.prepare (96000.0f);
    EXPECT_EQ (splitter.getSampleRate(), 96000.0f);
    EXPECT_EQ (splitter.getCrossoverHz(), 120.0f);
}

TEST (BandSplitter, ConstantInputSettlesInTheLowBand)
{
    BandSplitter splitter;
    splitter.prepare (48000.0f);
    std::vector<float> out { 0.0f, 0.0f };

    for (int n = 0; n < 48000; ++n)
        splitter.process (0.7f, 0, out);

    // Single-precision coefficients of a 120 Hz section put the gain within a few 1e-3 of exact.
    EXPECT_NEAR (out[0], 0.7f, 0.7f * 3e-3);
    EXPECT_NEAR (out[1], 0.0f, 1e-6);
}

TEST (BandSplitter, BandsMatchTheFourthOrderCrossover)
{
    for (const auto rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        for (const auto frequency : { 0.0, 30.0, 60.0, 120.0, 240.0, 1000.0, 5000.0 })
        {
            const auto [low, high] = measuredBands (rate, frequency, 0);
            const auto [expectedLow, expectedHigh] = ChainTest::crossoverResponse (frequency, rate);

            // The tolerance is what single-precision coefficients allow (more at higher rates).
            const auto tolerance = 5e-3;
            EXPECT_NEAR (std::abs (low - expectedLow), 0.0, tolerance) << rate << " Hz rate, " << frequency << " Hz";
            EXPECT_NEAR (std::abs (high - expectedHigh), 0.0, tolerance) << rate << " Hz rate, " << frequency << " Hz";

            // Low plus high is an all-pass of the input.
            EXPECT_NEAR (std::abs (low + high), 1.0, tolerance) << rate << " Hz rate, " << frequency << " Hz";

            if (frequency == 120.0)
            {
                // At the crossover each band has magnitude 0.5, which is -6 dB.
                EXPECT_NEAR (std::abs (low), 0.5, tolerance);
                EXPECT_NEAR (std::abs (high), 0.5, tolerance);
            }
        }
    }
}

TEST (BandSplitter, ChannelsKeepSeparateStates)
{
    BandSplitter mixed, alone;
    mixed.prepare (48000.0f);
    alone.prepare (48000.0f);
    std::vector<float> mixedOut { 0.0f, 0.0f }, aloneOut { 0.0f, 0.0f };
    juce::Random random (3);

    for (int n = 0; n < 4000; ++n)
    {
        // Random input on channel 0 between the channel-1 calls must not change channel 1 by a
        // single bit compared with a splitter that sees channel 1 alone.
        mixed.process (random.nextFloat() * 2.0f - 1.0f, 0, mixedOut);

        const auto x = std::sin ((float) n * 0.01f);
        mixed.process (x, 1, mixedOut);
        alone.process (x, 1, aloneOut);

        ASSERT_EQ (mixedOut[0], aloneOut[0]) << n;
        ASSERT_EQ (mixedOut[1], aloneOut[1]) << n;
    }
}

TEST (BandSplitter, PrepareClearsState)
{
    BandSplitter splitter;
    splitter.prepare (48000.0f);
    std::vector<float> out { 0.0f, 0.0f };

    for (int n = 0; n < 100; ++n)
        splitter.process (1.0f, 0, out);

    // After 100 samples of 1.0, a second prepare must make zero input give exact zero in both
    // bands, so no state survives it.
    splitter.prepare (48000.0f);
    splitter.process (0.0f, 0, out);
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_EQ (out[1], 0.0f);
}

TEST (BandSplitter, StereoRunsMatchPerSampleCallsExactly)
{
    BandSplitter perSample, inRuns;
    perSample.prepare (44100.0f);
    inRuns.prepare (44100.0f);

    auto input = ChainTest::makeNoise (2, 3000, 0.8f);

    // Quiet stretches let the stage outputs reach the flush threshold too.
    for (int i = 1000; i < 2000; ++i)
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, i, input.getSample (ch, i) * 1.0e-36f);

    std::vector<float> lowLeft (3000), highLeft (3000), lowRight (3000), highRight (3000);

    // Runs of 37 samples: 81 full runs cover 2997 samples, and the last run has 3.
    for (int start = 0; start < 3000; start += 37)
    {
        const auto count = std::min (37, 3000 - start);
        inRuns.processStereo (input.getReadPointer (0, start), input.getReadPointer (1, start),
                              lowLeft.data() + start, highLeft.data() + start,
                              lowRight.data() + start, highRight.data() + start, count);
    }

    std::vector<float> out0 { 0.0f, 0.0f }, out1 { 0.0f, 0.0f };

    for (int i = 0; i < 3000; ++i)
    {
        perSample.process (input.getSample (0, i), 0, out0);
        perSample.process (input.getSample (1, i), 1, out1);
        // Exact equality means processStereo applies the same arithmetic and flushing as process,
        // whatever the run boundaries.
        ASSERT_EQ (out0[0], lowLeft[(size_t) i]) << i;
        ASSERT_EQ (out0[1], highLeft[(size_t) i]) << i;
        ASSERT_EQ (out1[0], lowRight[(size_t) i]) << i;
        ASSERT_EQ (out1[1], highRight[(size_t) i]) << i;
    }
}
