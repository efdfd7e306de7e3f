/*
 * Tests the processor's whole audio chain by driving it through the Host helper. Width, stereoize
 * and auto gain are checked against a double-precision reference, and further tests cover the
 * stereoize delay at several rates, bass mono through the 120 Hz crossover, and the bypass, empty,
 * unprepared, mono and zero-input cases. The noise tests feed a steady input with equal channels.
 * Their noise is read as the output's mid minus the input's own mid, plus any side, and its power
 * is compared with a closed-form prediction from the noise filters' responses.
 */
#include <gtest/gtest.h>

#include "ChainTestHost.h"

using namespace ChainTest;

namespace
{
/** The chain without noise and bass mono, evaluated in double precision: (left, right) per sample. */
std::vector<std::pair<double, double>> referenceOutput (const juce::AudioBuffer<float>& input, double width,
                                                        bool autoGainOn, double stereoize, int delaySamples)
{
    // For example, width 0.25 gives side gain 0.5 and loudness gain 1, while width 1 gives side
    // gain 10 and loudness gain about 0.196.
    const auto [sideGain, autoGain] = widthGains (width);
    // A one-channel input is read twice, so L equals R and the input is pure mid.
    const auto second = input.getNumChannels() > 1 ? 1 : 0;
    // This keeps every input mid sample from before stereoize, so the delayed tap is a plain index
    // delaySamples back.
    std::vector<double> midIn;
    std::vector<std::pair<double, double>> output;

    for (int n = 0; n < input.getNumSamples(); ++n)
    {
        auto L = (double) input.getSample (0, n);
        auto R = (double) input.getSample (second, n);
        midIn.push_back ((L + R) / sqrt2);

        // Until the delay has filled, the tap reads zero, as a delay line cleared at prepare
        // would. Adding to L and subtracting from R puts stereoize wholly in the side, as √2 ×
        // stereoize × delayed, and leaves mid unchanged.
        const auto delayed = n >= delaySamples ? midIn[(size_t) (n - delaySamples)] : 0.0;
        L += stereoize * delayed;
        R -= stereoize * delayed;

        // Both directions scale by 1/√2, so splitting into mid and side here and joining them back
        // at the output are exact inverses.
        auto mid = (L + R) / sqrt2;
        auto side = (L - R) / sqrt2 * sideGain;

        // Auto gain scales mid and side by the same factor, so it changes loudness but not the
        // balance set by the side gain.
        if (autoGainOn)
        {
            mid *= autoGain;
            side *= autoGain;
        }

        output.emplace_back ((mid + side) / sqrt2, (mid - side) / sqrt2);
    }

    return output;
}

// The three listed rates agree with the formula's floor; for example 44100 gives 189.63, which
// floors to 189. Other rates use it directly: 48000 gives 206, 8000 gives 34 and 384000 gives
// 1651.
int expectedDelay (double rate)
{
    if (rate == 44100.0) return 189;
    if (rate == 96000.0) return 412;
    if (rate == 192000.0) return 825;
    return (int) std::floor (rate / 1000.0 * 4.3);
}

/** Noise power gain of the two one-pole noise filters in series (white input), from their closed forms. */
double noisePowerGain (double lowCut, double highCut, double rate)
{
    // Each cut is clamped just below Nyquist, so tan stays finite and positive. gLow and gHigh are
    // the prewarped bilinear coefficients.
    const auto gLow = std::tan (pi * std::min (lowCut, rate / 2.01) / rate);
    const auto gHigh = std::tan (pi * std::min (highCut, rate / 2.01) / rate);
    // The low pass is (1 + G s) / (1 + s) and the high pass is s / (1 + s). The loop returns the
    // mean of |H|² over 0..π, which for white input is the ratio of output power to input power.
    const auto G = gHigh / (1.0 + gHigh);
    constexpr int steps = 20000;
    double sum = 0.0;

    for (int k = 0; k < steps; ++k)
    {
        // Midpoint sampling never evaluates w = π exactly, where tan(w / 2) would be infinite.
        const auto w = pi * (k + 0.5) / steps;
        // t = tan(w / 2) maps each digital frequency onto the analog axis as the bilinear
        // transform does, and each filter then scales it by its own g.
        const auto t = std::tan (w / 2.0);
        const std::complex<double> sLow (0.0, t / gLow), sHigh (0.0, t / gHigh);
        const auto highPass = sLow / (1.0 + sLow);
        const auto lowPass = (1.0 + G * sHigh) / (1.0 + sHigh);
        sum += std::norm (highPass * lowPass);
    }

    return sum / steps;
}

// Raw 0..1 maps logarithmically onto 20 Hz..20 kHz: 0 gives 20 Hz, 0.5 about 632 Hz and 1 gives 20
// kHz. High cuts use the same mapping.
double lowCutHz (double raw) { return 20.0 * std::pow (1000.0, raw); }

//==============================================================================
// The noise tests feed equal channels held at a steady level: the chain passes them as pure mid,
// so whatever else comes out is the noise.
constexpr double noiseRate = 48000.0;
// With both channels at 0.25, the mid is 0.25 × √2 ≈ 0.354 and the side is zero.
constexpr float steadyLevel = 0.25f;

/** length samples of the steady input through the host's chain, in blocks of blockSize. */
juce::AudioBuffer<float> steadyThrough (Host& host, int length, int blockSize = 512)
{
    juce::AudioBuffer<float> signal (2, length);

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (signal.getWritePointer (ch), steadyLevel, length);

    // The blocks are processed in place, so the returned buffer holds the chain's output.
    host.processInBlocks (signal, blockSize);
    return signal;
}

/** The mid and side noise at sample n of what steadyThrough returned. */
std::pair<double, double> noiseAt (const juce::AudioBuffer<float>& output, int n)
{
    const double L = output.getSample (0, n), R = output.getSample (1, n);
    // Subtracting the input's own mid leaves only the mid noise. The side needs no subtraction
    // because the steady input has none.
    return { (L + R) / sqrt2 - steadyLevel * sqrt2, (L - R) / sqrt2 };
}

/** The power of the noise on the steady input: uniform, at amount × 60 - 50 dB from the input's
    level, through its low and high cut (all three as raw values).
*/
double expectedNoisePower (double amount, double lowCut, double highCut)
{
    // Amount 1 puts the peak 10 dB above the input, about 0.79, and amount 0.5 puts it 20 dB
    // below, 0.025. Here peak² / 12 is the variance of uniform noise spread over an interval of
    // width peak.
    const auto peak = steadyLevel * std::pow (10.0, (amount * 60.0 - 50.0) / 20.0);
    return peak * peak / 12.0 * noisePowerGain (lowCutHz (lowCut), lowCutHz (highCut), noiseRate);
}

/** length samples of silence but for sample 0, which is height on both channels. */
juce::AudioBuffer<float> impulse (int length, float height)
{
    juce::AudioBuffer<float> signal (2, length);
    // A newly sized AudioBuffer's contents are not guaranteed to be zero, so every sample is
    // cleared before the impulse is set.
    signal.clear();
    signal.setSample (0, 0, height);
    signal.setSample (1, 0, height);
    return signal;
}

// Accepts every bus layout, which lets a test build a host with zero inputs and two outputs.
struct AnyLayoutProcessor : QELMAudioProcessor
{
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};
} // namespace

//==============================================================================
TEST (DspChain, UnpreparedProcessorLeavesAudioUntouched)
{
    QELMAudioProcessor processor;
    // The layout is set but prepareToPlay is never called. Even at width 1 the block must come
    // back bit-identical, with nothing queued for the meters.
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.apvts.getParameter ("width")->setValueNotifyingHost (1.0f);

    auto buffer = makeNoise (2, 256, 0.5f);
    const auto original = buffer;
    juce::MidiBuffer midi;
    // Calling through the base reference reaches the overload a host calls.
    static_cast<juce::AudioProcessor&> (processor).processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));

    QELMAudioProcessor::VectorscopeDataType pair;
    EXPECT_FALSE (processor.vectorscopeQueue.tryDequeue (pair));
}

TEST (DspChain, WidthStereoizeAndAutoGainMatchTheReference)
{
    struct Case { float width; bool autoGain; float stereoize; };

    // The cases cover width below, at and above 0.5, with and without auto gain, and stereoize
    // from 0 to 1.
    const Case cases[] = {
        { 0.5f, false, 0.0f }, { 0.0f, false, 0.5f }, { 0.25f, true, 0.5f }, { 0.5f, true, 1.0f },
        { 0.75f, false, 0.3f }, { 0.75f, true, 0.3f }, { 1.0f, false, 0.0f }, { 1.0f, true, 0.5f },
    };

    for (const auto rate : { 44100.0, 96000.0, 192000.0 })
    {
        for (const auto& c : cases)
        {
            Host host (rate);
            // The reference uses the raw values that set returns, which are what the chain reads,
            // rather than the normalised inputs.
            const auto width = host.set ("width", c.width);
            const auto stereoize = host.set ("stereoize", c.stereoize);
            host.set ("widthAutoGain", c.autoGain ? 1.0f : 0.0f);

            const auto input = makeNoise (2, 3000, 0.8f);
            auto output = input;
            // 3000 samples in blocks of 256 give eleven full blocks and one of 184, so the delay
            // must carry state across block edges.
            host.processInBlocks (output, 256);

            const auto expected = referenceOutput (input, width, c.autoGain, stereoize, expectedDelay (rate));
            // The tolerance grows with the side gain: width 1 gives a side gain of 10 and a scale
            // of 44, allowing 4.4e-5, while width 0.5 gives 8e-6.
            const auto scale = 4.0 * widthGains (width).first + 4.0;
            const auto meters = Host::drain (host.owner->vectorscopeQueue);
            const auto correlation = Host::drain (host.owner->correlometerQueue);
            // Both meters receive one pair per sample of the block.
            ASSERT_EQ (meters.size(), 3000u);
            ASSERT_EQ (correlation.size(), 3000u);

            for (int n = 0; n < 3000; ++n)
            {
                const auto L = output.getSample (0, n), R = output.getSample (1, n);
                ASSERT_NEAR (L, expected[(size_t) n].first, 1e-6 * scale) << rate << " Hz, width " << c.width << ", n " << n;
                ASSERT_NEAR (R, expected[(size_t) n].second, 1e-6 * scale) << rate << " Hz, width " << c.width << ", n " << n;

                // The correlometer receives the output's left and right exactly, and the
                // vectorscope receives its mid and side with the same √2 scaling.
                ASSERT_EQ (correlation[(size_t) n].first, L);
                ASSERT_EQ (correlation[(size_t) n].second, R);
                ASSERT_NEAR (meters[(size_t) n].first, (L + R) / sqrt2, 1e-6 * scale);
                ASSERT_NEAR (meters[(size_t) n].second, (L - R) / sqrt2, 1e-6 * scale);
            }
        }
    }
}

TEST (DspChain, WidthGainsAtTheirFixedPoints)
{
    // Width 0.5 is unity side gain. At width 1 the side gain is 10^1, and auto gain is
    // 10^(-14.142136 / 20) ≈ 0.196.
    EXPECT_EQ (widthGains (0.5).first, 1.0);
    EXPECT_NEAR (widthGains (1.0).first, 10.0, 1e-12);
    EXPECT_NEAR (widthGains (1.0).second, 0.196, 0.0005);

    // Width 1 with auto gain: a side-only input comes out 10 x 0.196 as loud, a mid-only one 0.196.
    Host host (48000.0);
    host.set ("width", 1.0f);
    host.set ("widthAutoGain", 1.0f);

    // Sample 0 is pure side (0.5, -0.5) and sample 1 is pure mid (0.5, 0.5).
    juce::AudioBuffer<float> buffer (2, 2);
    buffer.setSample (0, 0, 0.5f);
    buffer.setSample (1, 0, -0.5f);
    buffer.setSample (0, 1, 0.5f);
    buffer.setSample (1, 1, 0.5f);
    host.process (buffer);

    const auto autoGain = std::pow (10.0, -14.142136 / 20.0);
    // The side sample becomes 0.5 × 10 × 0.196 ≈ 0.98 on each channel. The tolerance is looser
    // than for the mid sample because this output is ten times louder.
    EXPECT_NEAR (buffer.getSample (0, 0), 0.5 * 10.0 * autoGain, 1e-5);
    EXPECT_NEAR (buffer.getSample (1, 0), -0.5 * 10.0 * autoGain, 1e-5);
    EXPECT_NEAR (buffer.getSample (0, 1), 0.5 * autoGain, 1e-6);
    EXPECT_NEAR (buffer.getSample (1, 1), 0.5 * autoGain, 1e-6);
}

TEST (DspChain, StereoizeDelayFollowsTheRate)
{
    // 8000 and 384000 Hz go through the formula's branch. Blocks of 100 mean the delay spans
    // several blocks at every rate.
    for (const auto rate : { 44100.0, 96000.0, 192000.0, 8000.0, 384000.0 })
    {
        Host host (rate);
        host.set ("stereoize", 1.0f);

        const auto delay = expectedDelay (rate);
        auto signal = impulse (2048, 1.0f);
        host.processInBlocks (signal, 100);

        for (int n = 0; n < 2048; ++n)
        {
            // An impulse of 1 on both channels is mid √2 with no side, and it passes unchanged at
            // n = 0. With stereoize at 1 the delayed mid, √2, is added to left and taken from
            // right at the delay.
            const auto expectedLeft = n == 0 ? 1.0 : (n == delay ? sqrt2 : 0.0);
            const auto expectedRight = n == 0 ? 1.0 : (n == delay ? -sqrt2 : 0.0);
            ASSERT_NEAR (signal.getSample (0, n), expectedLeft, 1e-6) << rate << " Hz, n " << n;
            ASSERT_NEAR (signal.getSample (1, n), expectedRight, 1e-6) << rate << " Hz, n " << n;
        }
    }
}

TEST (DspChain, WidthZeroRemovesStereoizeEntirely)
{
    Host host (48000.0);
    // Width 0 gives side gain 0, and stereoize reaches only the side, so the two channels must
    // come out bit-identical.
    host.set ("width", 0.0f);
    host.set ("stereoize", 1.0f);

    auto buffer = makeNoise (2, 4096, 0.7f);
    host.processInBlocks (buffer, 512);

    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;
}

TEST (DspChain, MonoLayoutReadsTheChannelOnceAndWritesRight)
{
    // With one channel, the host sets up one input and one output.
    Host host (48000.0, 1);
    ASSERT_EQ (host.processor.getTotalNumInputChannels(), 1);
    ASSERT_EQ (host.processor.getTotalNumOutputChannels(), 1);

    const auto stereoize = host.set ("stereoize", 0.5f);
    const auto width = host.set ("width", 0.8f);

    const auto input = makeNoise (1, 2000, 0.5f);
    auto output = input;
    host.processInBlocks (output, 128);

    const auto expected = referenceOutput (input, width, false, stereoize, expectedDelay (48000.0));
    const auto correlation = Host::drain (host.owner->correlometerQueue);
    ASSERT_EQ (correlation.size(), 2000u);

    for (int n = 0; n < 2000; ++n)
    {
        // The lone output channel must equal the reference's right. The correlometer's first value
        // must match the reference's left, which is computed but never written to the buffer.
        ASSERT_NEAR (output.getSample (0, n), expected[(size_t) n].second, 2e-5) << n;
        ASSERT_NEAR (correlation[(size_t) n].first, expected[(size_t) n].first, 2e-5) << n;
    }
}

TEST (DspChain, NoInputChannelsGiveSilence)
{
    Host host (std::make_unique<AnyLayoutProcessor>(), 48000.0, 0, 2, 256);
    ASSERT_EQ (host.processor.getTotalNumInputChannels(), 0);
    ASSERT_EQ (host.processor.getTotalNumOutputChannels(), 2);

    auto buffer = makeNoise (2, 256, 0.5f);
    host.process (buffer);

    // With no input channels, the output must be silent and no vectorscope data may be queued.
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    QELMAudioProcessor::VectorscopeDataType pair;
    EXPECT_FALSE (host.owner->vectorscopeQueue.tryDequeue (pair));
}

TEST (DspChain, BassMonoFoldsLowsAndKeepsHighsApart)
{
    constexpr double rate = 48000.0;

    for (const auto frequency : { 40.0, 120.0, 1000.0, 5000.0 })
    {
        Host host (rate);
        host.set ("bassMono", 1.0f);

        const auto w = 2.0 * pi * frequency / rate;
        // Only left carries a 0.5 sine and right stays silent. The 52800 samples are 1.1 s at 48
        // kHz, and checking starts after the first second so the filters have settled.
        juce::AudioBuffer<float> signal (2, 52800);
        signal.clear (1, 0, signal.getNumSamples());

        for (int n = 0; n < signal.getNumSamples(); ++n)
            signal.setSample (0, n, (float) (0.5 * std::sin (w * n)));

        host.processInBlocks (signal, 480);

        // Each band is a second-order Butterworth section at 120 Hz applied twice.
        const auto [low, high] = crossoverResponse (frequency, rate);
        // Bass mono gives both channels the low band's mid, (0.5 + 0) / 2 = 0.25, while the highs
        // keep left at 0.5 and right at 0.
        const auto left = 0.5 * (0.5 * low + high);
        const auto right = 0.5 * (0.5 * low);

        for (int n = 48000; n < signal.getNumSamples(); ++n)
        {
            const auto phasor = std::polar (1.0, w * n);
            // The imaginary part of the complex response times e^{jwn} is the settled sine at
            // sample n.
            ASSERT_NEAR (signal.getSample (0, n), (left * phasor).imag(), 3e-3) << frequency << " Hz, n " << n;
            ASSERT_NEAR (signal.getSample (1, n), (right * phasor).imag(), 3e-3) << frequency << " Hz, n " << n;
        }

        if (frequency == 40.0)
        {
            // At 40 Hz |low| is about 0.988, so right is about 0.247.
            EXPECT_NEAR (std::abs (right), 0.25, 0.01);
        }

        if (frequency >= 1000.0)
        {
            // From 1 kHz up the low band has all but vanished, leaving left at about 0.5 and right
            // near 0.
            EXPECT_LT (std::abs (right), 1e-3);
            EXPECT_NEAR (std::abs (left), 0.5, 1e-3);
        }
    }
}

TEST (DspChain, BypassAllLeavesAudioAndMetersAloneAndFreezesTheChain)
{
    Host host (48000.0);
    host.set ("stereoize", 1.0f);
    host.set ("width", 1.0f);
    host.set ("noiseMidAmt", 1.0f);

    // An impulse enters the delay line, then the chain is bypassed for longer than the delay.
    auto first = impulse (10, 0.5f);
    // The noise is turned off before this block is processed, so the impulse, mid 0.5 × √2, enters
    // the delay line without any noise.
    host.set ("noiseMidAmt", 0.0f);
    host.process (first);
    Host::drain (host.owner->vectorscopeQueue);
    Host::drain (host.owner->correlometerQueue);

    host.set ("bypassAll", 1.0f);
    // The noise is turned fully up during bypass, yet the output must still match the input bit
    // for bit.
    host.set ("noiseMidAmt", 1.0f);
    auto bypassed = makeNoise (2, 1000, 0.9f);
    const auto original = bypassed;
    host.process (bypassed);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (bypassed.getSample (ch, i), original.getSample (ch, i));

    QELMAudioProcessor::VectorscopeDataType pair;
    EXPECT_FALSE (host.owner->vectorscopeQueue.tryDequeue (pair));
    EXPECT_FALSE (host.owner->correlometerQueue.tryDequeue (pair));

    // Back on: the delayed impulse arrives as if the bypassed block had never been there.
    host.set ("bypassAll", 0.0f);
    host.set ("noiseMidAmt", 0.0f);
    juce::AudioBuffer<float> after (2, 400);
    after.clear();
    host.process (after);

    // The impulse entered at sample 0 of a 10-sample block. At 48 kHz it must arrive 206 − 10 =
    // 196 samples into the next processed block, which shows the bypassed block never advanced the
    // delay line.
    const auto delayedAt = expectedDelay (48000.0) - 10;

    for (int i = 0; i < 400; ++i)
    {
        // Mid in 0.5 x sqrt 2 becomes side 2 x 0.5, times the side gain 10, then / sqrt 2 per channel.
        const auto expected = i == delayedAt ? 10.0 / sqrt2 : 0.0;
        ASSERT_NEAR (after.getSample (0, i), expected, 1e-5) << i;
        ASSERT_NEAR (after.getSample (1, i), -expected, 1e-5) << i;
    }
}

TEST (DspChain, EmptyBlockChangesNothing)
{
    Host host (48000.0);
    host.set ("stereoize", 1.0f);

    juce::AudioBuffer<float> empty (2, 0);
    // A zero-length block must queue no meter pairs.
    host.process (empty);

    QELMAudioProcessor::VectorscopeDataType pair;
    EXPECT_FALSE (host.owner->vectorscopeQueue.tryDequeue (pair));
    EXPECT_FALSE (host.owner->correlometerQueue.tryDequeue (pair));
}

TEST (DspChain, PrepareClearsTheDelayLine)
{
    Host host (48000.0);
    host.set ("stereoize", 1.0f);

    auto loud = makeNoise (2, 100, 0.9f);
    host.process (loud);

    // The delay at 48 kHz is 206 samples, well inside the 1000 silent samples, so any delayed
    // noise left in the line would show up in them.
    host.processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> silence (2, 1000);
    silence.clear();
    host.process (silence);
    EXPECT_EQ (silence.getMagnitude (0, 1000), 0.0f);
}

TEST (DspChain, DenormalInputIsFlushedAndTheModeRestored)
{
    Host host (48000.0);
    // The denormal mode is recorded here, so the test can check it is the same after the block.
    const auto before = juce::FloatVectorOperations::areDenormalsDisabled();

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();

    // 1e-40 is below the smallest normal float (about 1.18e-38), so these samples are subnormal.
    // They alternate between left and right.
    for (int i = 0; i < 64; ++i)
        buffer.setSample (i % 2, i, 1.0e-40f);

    host.process (buffer);

    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (juce::FloatVectorOperations::areDenormalsDisabled(), before);
}

//==============================================================================
TEST (DspChainNoise, StopsAtMinus96DbAfterTheReleaseTime)
{
    // Level 1 for one sample, then silence. In the release time that the parameter shows, the
    // detector's square falls to 36.8 %, and the noise sounds while its root is above -96 dB.
    const auto lastNoisySample = [] (Host& host, const char* id)
    {
        // The release in milliseconds is read from the parameter's display text, so the
        // expectation follows whatever mapping the parameter uses.
        const auto releaseMs = host.owner->apvts.getParameter (id)->getCurrentValueAsText().getDoubleValue();
        const auto releaseSamples = releaseMs * 0.001 * noiseRate;
        // This solves 0.368^(n / releaseSamples) = 10^-9.6 for n. For example, a 10 ms release is
        // 480 samples, and 22.11 of them make about 10,614.
        return (int) std::floor (releaseSamples * std::log (std::pow (10.0, -96.0 / 10.0)) / std::log (0.368));
    };

    // Unequal releases both ways round: each must act on its own channel.
    const std::pair<float, float> releases[] = { { 0.5f, 0.5f }, { 0.0f, 0.0f }, { 0.5f, 0.2f },
                                                 { 0.2f, 0.5f }, { 0.0f, 0.3f }, { 0.3f, 0.0f } };

    for (const auto& [midRelease, sideRelease] : releases)
    {
        Host host (noiseRate);
        host.set ("noiseMidRls", midRelease);
        host.set ("noiseSideRls", sideRelease);
        host.set ("noiseMidAmt", 1.0f);
        host.set ("noiseSideAmt", 1.0f);

        auto signal = impulse (60000, 1.0f);
        host.processInBlocks (signal, 512);

        // After the first sample the input is silent, so the sum of the channels carries only the
        // mid noise and their difference only the side noise, each exactly 0 without it.
        int lastMid = 0, lastSide = 0;

        for (int n = 1; n < signal.getNumSamples(); ++n)
        {
            const auto L = signal.getSample (0, n), R = signal.getSample (1, n);

            // These checks compare with exact zero, so any noise at all past the impulse counts.
            if (L + R != 0.0f)
                lastMid = n;

            if (L - R != 0.0f)
                lastSide = n;
        }

        const auto expectedMid = lastNoisySample (host, "noiseMidRls");
        const auto expectedSide = lastNoisySample (host, "noiseSideRls");
        const auto describe = "mid " + std::to_string (midRelease) + ", side " + std::to_string (sideRelease);
        // A zero expectation means no noise may sound after sample 0. Otherwise a 10-sample
        // tolerance is allowed.
        EXPECT_NEAR (lastMid, expectedMid, expectedMid == 0 ? 0 : 10) << describe;
        EXPECT_NEAR (lastSide, expectedSide, expectedSide == 0 ? 0 : 10) << describe;

        // Continuous silence never sounds.
        juce::AudioBuffer<float> silence (2, 5000);
        silence.clear();
        host.processInBlocks (silence, 333);
        // Once the envelope has decayed, further silence must stay exactly zero even with uneven
        // blocks of 333.
        EXPECT_EQ (silence.getMagnitude (0, 5000), 0.0f);
    }
}

TEST (DspChainNoise, EachBypassSilencesOnlyItsOwnNoise)
{
    // The signal is 2 s at 48 kHz, and the first 100 ms are skipped while the filters settle.
    constexpr int length = 96000, settle = 4800;

    const std::pair<bool, bool> switches[] = { { false, false }, { true, false }, { false, true }, { true, true } };

    for (const auto& [bypassMid, bypassSide] : switches)
    {
        Host host (noiseRate);
        const auto midAmount = host.set ("noiseMidAmt", 1.0f);
        const auto sideAmount = host.set ("noiseSideAmt", 0.75f);
        host.set ("bypassNoiseMid", bypassMid ? 1.0f : 0.0f);
        host.set ("bypassNoiseSide", bypassSide ? 1.0f : 0.0f);

        // Low cut 0 (20 Hz) and high cut 1 (20 kHz) give the widest band.
        for (auto* id : { "noiseMidLowCut", "noiseSideLowCut" })
            host.set (id, 0.0f);

        for (auto* id : { "noiseMidHighCut", "noiseSideHighCut" })
            host.set (id, 1.0f);

        const auto signal = steadyThrough (host, length);
        double midPower = 0.0, sidePower = 0.0, midLargest = 0.0, sideLargest = 0.0;

        for (int n = settle; n < length; ++n)
        {
            const auto [mid, side] = noiseAt (signal, n);
            // Dividing each square by the sample count builds the mean power as the loop runs.
            midPower += mid * mid / (length - settle);
            sidePower += side * side / (length - settle);
            midLargest = std::max (midLargest, std::abs (mid));
            sideLargest = std::max (sideLargest, std::abs (side));
        }

        const auto describe = std::string ("bypass mid ") + (bypassMid ? "on" : "off") + ", side " + (bypassSide ? "on" : "off");

        // A bypassed noise must peak below 1e-6, which is float rounding on the 0.354 mid.
        // Otherwise its power must be within 5 % of the prediction.
        if (bypassMid)
            EXPECT_LT (midLargest, 1e-6) << describe;
        else
            EXPECT_NEAR (midPower / expectedNoisePower (midAmount, 0.0, 1.0), 1.0, 0.05) << describe;

        if (bypassSide)
            EXPECT_LT (sideLargest, 1e-6) << describe;
        else
            EXPECT_NEAR (sidePower / expectedNoisePower (sideAmount, 0.0, 1.0), 1.0, 0.05) << describe;
    }
}

TEST (DspChainNoise, LevelFollowsTheEnvelopeWithinItsBand)
{
    constexpr int length = 192000, settle = 4800;

    struct Case { bool side; float amount; float lowCut; float highCut; };

    // Raw 0.466..0.667 is about 500 Hz..2 kHz. The last case puts the low cut at about 7.1 kHz,
    // above a high cut of about 317 Hz.
    const Case cases[] = {
        { false, 1.0f, 0.0f, 1.0f },
        { false, 0.5f, 0.466f, 0.667f },
        { true, 0.5f, 0.0f, 1.0f },
        { true, 0.8f, 0.6f, 0.75f },
        { false, 1.0f, 0.85f, 0.4f },
    };

    for (const auto& c : cases)
    {
        Host host (noiseRate);
        const auto prefix = juce::String (c.side ? "noiseSide" : "noiseMid");
        // The temporary String lives until the end of the full expression, so the UTF-8 pointer is
        // valid throughout set.
        const auto amount = host.set ((prefix + "Amt").toRawUTF8(), c.amount);
        const auto lowCut = host.set ((prefix + "LowCut").toRawUTF8(), c.lowCut);
        const auto highCut = host.set ((prefix + "HighCut").toRawUTF8(), c.highCut);

        const auto signal = steadyThrough (host, length);
        double sum = 0.0, sumSquares = 0.0;

        for (int n = settle; n < length; ++n)
        {
            const auto [mid, side] = noiseAt (signal, n);
            const auto noise = c.side ? side : mid;
            sum += noise;
            sumSquares += noise * noise;
        }

        const auto count = (double) (length - settle);
        const auto expectedPower = expectedNoisePower (amount, lowCut, highCut);
        const auto power = sumSquares / count;

        EXPECT_NEAR (power / expectedPower, 1.0, 0.05) << prefix << " " << c.amount << " " << c.lowCut << ".." << c.highCut;
        // Noise carries no DC, so its mean must stay within 5 % of its RMS.
        EXPECT_NEAR (sum / count, 0.0, 0.05 * std::sqrt (expectedPower));

        // The other channel carries no noise at all.
        const auto [lastMid, lastSide] = noiseAt (signal, length - 1);
        // Multiplying by √2 turns the mid or side back into the scale of a channel sum or
        // difference.
        EXPECT_LT (std::abs (c.side ? lastMid : lastSide) * sqrt2, 1e-6);
    }
}

TEST (DspChainNoise, CutChangeTakesEffectAtTheNextBlock)
{
    constexpr int blockLength = 96000;
    Host host (noiseRate);
    const auto amount = host.set ("noiseMidAmt", 1.0f);

    // The mid noise's power in one block of the given length, from its sample skip on.
    const auto measure = [&host] (int length, int skip)
    {
        // Each measurement is processed as a single block, so a change set before the call applies
        // from its first sample.
        const auto block = steadyThrough (host, length, length);
        double sumSquares = 0.0;

        for (int n = skip; n < length; ++n)
        {
            const auto mid = noiseAt (block, n).first;
            sumSquares += mid * mid;
        }

        return sumSquares / (length - skip);
    };

    // This first 100 ms block lets the filters settle before anything is measured.
    measure (4800, 0);
    EXPECT_NEAR (measure (blockLength, 0) / expectedNoisePower (amount, 0.0, 1.0), 1.0, 0.05);

    // Low cut above high cut: little is left, so the old tuning would be far off.
    const auto low = host.set ("noiseMidLowCut", 0.85f);
    const auto high = host.set ("noiseMidHighCut", 0.4f);
    // The first 10 ms hold the old filter states dying away.
    EXPECT_NEAR (measure (blockLength, 480) / expectedNoisePower (amount, low, high), 1.0, 0.06);
    ASSERT_LT (expectedNoisePower (amount, low, high), 0.1 * expectedNoisePower (amount, 0.0, 1.0));
}
