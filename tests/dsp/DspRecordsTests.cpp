/*
 * Checks three DSP records against exact expected values. The first is the stereoize delay's
 * length and power-of-two ring at each sample rate. The second is the envelope detector's
 * coefficients, decibel output, floor and flushing of tiny values. The third is that the noise
 * draw yields the same floats as a framework generator seeded alike and then hands back a matching
 * seed.
 */
#include <gtest/gtest.h>

#include "dsp/EnvelopeDetector.h"
#include "dsp/NoiseDraw.h"
#include "dsp/StereoizeDelay.h"

TEST (StereoizeDelay, LengthAndRingPerRate)
{
    struct Case { float rate; int delay; int size; };

    // Each ring is the smallest power of two above the delay, so 189 samples at 44100 Hz need 256
    // slots with mask 255, and 1651 at 384000 Hz need 2048.
    const Case cases[] = { { 44100.0f, 189, 256 }, { 96000.0f, 412, 512 }, { 192000.0f, 825, 1024 },
                           { 48000.0f, 206, 256 }, { 8000.0f, 34, 64 }, { 384000.0f, 1651, 2048 } };

    for (const auto& c : cases)
    {
        StereoizeDelay delay;
        // Before prepare the record holds a default 1024-slot size with mask 1023 but no storage.
        EXPECT_EQ (delay.size, 1024);
        EXPECT_EQ (delay.mask, 1023);
        EXPECT_TRUE (delay.buffer.empty());

        delay.prepare (c.rate);
        EXPECT_EQ (delay.delaySamples, c.delay) << c.rate;
        EXPECT_EQ (delay.size, c.size) << c.rate;
        EXPECT_EQ (delay.mask, c.size - 1);
        EXPECT_EQ (delay.writePosition, 0);
        EXPECT_EQ (delay.buffer.size(), (size_t) c.size);

        // Three passes round the ring make the write position wrap through the mask. Feeding n + 1
        // keeps every real sample non-zero, so the leading zeros can only come from the empty
        // ring: at 44100 Hz, sample 189 is the first to give 1.
        for (int n = 0; n < 3 * c.size; ++n)
        {
            const auto out = delay.process ((float) (n + 1));
            ASSERT_EQ (out, n >= c.delay ? (float) (n + 1 - c.delay) : 0.0f) << c.rate << " " << n;
        }
    }
}

TEST (EnvelopeDetector, ReleaseRuleAndDecibelOutput)
{
    EnvelopeDetector detector;
    detector.sampleRate = 48000.0f;
    detector.setTimes (0.0f, 50.0f);
    EXPECT_EQ (detector.attackCoefficient, 0.0f);
    // An attack of 0 ms gives a zero coefficient, which means no smoothing. 2400 is the release
    // length in samples, 48000 × 50 ms.
    EXPECT_NEAR (detector.releaseCoefficient, std::exp (-0.99967235 / 2400.0), 1e-7);

    detector.logOutput = true;
    // The squared input 0.25 is taken at once, and 20·log10 0.5 equals 10·log10 0.25. On the
    // following zero input the envelope decays to 0.25·c, which gives 20·log10 (0.5·√c).
    EXPECT_NEAR (detector.process (0.5f), 20.0 * std::log10 (0.5), 1e-5);
    EXPECT_NEAR (detector.process (0.0f), 20.0 * std::log10 (0.5 * std::sqrt (detector.releaseCoefficient)), 1e-4);

    // An envelope far below the floor reads as exactly −96 dB rather than some lower value.
    detector.envelope = 1.0e-12f;
    EXPECT_EQ (detector.process (0.0f), -96.0f);

    // A release of 0 ms follows the squared input without smoothing, and the envelope is flushed.
    detector.setTimes (0.0f, 0.0f);
    EXPECT_EQ (detector.releaseCoefficient, 0.0f);
    detector.logOutput = false;
    EXPECT_EQ (detector.process (0.25f), 0.25f);
    EXPECT_EQ (detector.process (0.0f), 0.0f);

    // Halving 2e-38 gives 1e-38, which is below the smallest normal float, and the envelope must
    // come out as exactly 0.
    detector.releaseCoefficient = 0.5f;
    detector.envelope = 2.0e-38f;
    detector.process (0.0f);
    EXPECT_EQ (detector.envelope, 0.0f);
}

TEST (EnvelopeDetector, SilenceLevelIsTheLastLevelReportedAsMinus96Db)
{
    // Without squaring and smoothing the detector reports its input, so the boundary shows exactly.
    EnvelopeDetector detector;
    detector.squareInput = false;
    detector.logOutput = true;

    // The next float above the silence level must already read above −96 dB. Levels from the floor
    // level downwards read as exactly −96.
    const auto silence = EnvelopeDetector::silenceLevel;
    EXPECT_NEAR (silence, std::pow (10.0, -96.0 / 20.0), 1e-11);
    EXPECT_LE (detector.process (silence), -96.0f);
    EXPECT_GT (detector.process (std::nextafter (silence, 1.0f)), -96.0f);
    EXPECT_EQ (detector.process (EnvelopeDetector::floorLevel), -96.0f);
}

TEST (NoiseDraw, GivesTheFrameworksNumbers)
{
    // The seeds include zero and a negative value. After 200000 draws, the seed stored back must
    // equal that of the framework generator that made the same draws.
    for (const juce::int64 seed : { (juce::int64) 0, (juce::int64) 1, (juce::int64) 0x123456789abcLL, (juce::int64) -77 })
    {
        juce::Random framework (seed);
        NoiseDraw draw (framework);

        for (int i = 0; i < 200000; ++i)
            ASSERT_EQ (draw.next(), framework.nextFloat()) << seed << " " << i;

        juce::Random handedBack;
        draw.storeInto (handedBack);
        EXPECT_EQ (handedBack.getSeed(), framework.getSeed());
    }
}
