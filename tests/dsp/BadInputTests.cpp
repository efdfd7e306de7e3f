/*
 * Runs the processing chain through ChainTest::Host with NaN, infinite and huge samples, parameter
 * values that are not numbers, and unusual sample rates and block sizes, and checks that the
 * output stays finite and never subnormal. With both noise amounts at zero the chain is
 * deterministic. Most tests therefore run a faulty host beside a clean one given the replacement
 * value, and compare the two outputs sample by sample. With noise on, they can only check that the
 * output stays ordinary and that noise comes back afterwards. The rate tests also read
 * editorSampleRate and readyForEditor from the processor's owner.
 */
#include <gtest/gtest.h>

#include "ChainTestHost.h"

#include <limits>

using namespace ChainTest;

namespace
{
// Sets the noise amounts, stereoize, width, widthAutoGain and bassMono away from the Host's
// starting state. withNoise false keeps both noise amounts at 0, so two hosts given the same input
// produce identical output.
void switchEverythingOn (Host& host, bool withNoise)
{
    host.set ("noiseMidAmt", withNoise ? 0.9f : 0.0f);
    host.set ("noiseSideAmt", withNoise ? 0.7f : 0.0f);
    host.set ("stereoize", 0.5f);
    host.set ("width", 0.8f);
    host.set ("widthAutoGain", 1.0f);
    host.set ("bassMono", 1.0f);
}

bool isOrdinaryFloat (float x)
{
    // NaN, the infinities and subnormals fail; zero passes, since fpclassify reports it as FP_ZERO
    // and not FP_SUBNORMAL.
    return std::isfinite (x) && std::fpclassify (x) != FP_SUBNORMAL;
}
} // namespace

TEST (BadInput, NonFiniteOrHugeSamplesBecomeSilenceAndPoisonNothing)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    // 2.0e15 is the smallest of these magnitudes, so the chain must treat every sample at least
    // this large as bad.
    const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1.0e20f, -3.0e38f, 2.0e15f };
    constexpr int length = 20000, badAt = 300;

    for (const auto bad : badValues)
    {
        for (const auto bothChannels : { false, true })
        {
            // Without noise the result is deterministic: it must equal a run with silence in that place.
            Host faulty (48000.0), clean (48000.0);
            switchEverythingOn (faulty, false);
            switchEverythingOn (clean, false);

            auto input = makeNoise (2, length, 0.5f);
            auto withSilence = input;
            // A single bad sample at frame 300. The clean run gets zero in the same place, so any
            // difference after it would be the bad value leaking into filter state.
            input.setSample (0, badAt, bad);
            withSilence.setSample (0, badAt, 0.0f);

            if (bothChannels)
            {
                // In the two-channel case the right sample is the negation, so each infinity meets
                // its opposite sign in the same frame.
                input.setSample (1, badAt, -bad);
                withSilence.setSample (1, badAt, 0.0f);
            }
            else
            {
                // Here only the left sample is bad, yet the clean run zeroes the right one too.
                // The checks below expect the whole frame, in both channels, to come out as
                // silence.
                withSilence.setSample (1, badAt, 0.0f);
            }

            faulty.processInBlocks (input, 256);
            clean.processInBlocks (withSilence, 256);

            // processInBlocks works in place, so input now holds the output. The bad frame must be
            // exact zero in both channels.
            EXPECT_EQ (input.getSample (0, badAt), 0.0f) << bad;
            EXPECT_EQ (input.getSample (1, badAt), 0.0f) << bad;

            // Every other sample must match bit for bit, before and after the bad frame alike.
            for (int n = 0; n < length; ++n)
            {
                if (n == badAt)
                    continue;

                ASSERT_EQ (input.getSample (0, n), withSilence.getSample (0, n)) << bad << " at " << n;
                ASSERT_EQ (input.getSample (1, n), withSilence.getSample (1, n)) << bad << " at " << n;
            }
        }

        // With both noises on: finite at once and ever after.
        Host noisy (44100.0);
        switchEverythingOn (noisy, true);
        auto input = makeNoise (2, length, 0.5f);

        // Fifty bad samples in a row, alternating channels through n % 2: frame 300 is bad on the
        // left, 301 on the right, and so on up to 349.
        for (int n = badAt; n < badAt + 50; ++n)
            input.setSample (n % 2, n, bad);

        noisy.processInBlocks (input, 512);

        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < length; ++n)
                ASSERT_TRUE (isOrdinaryFloat (input.getSample (ch, n))) << bad << " channel " << ch << " at " << n;

        // Channel 0 after the burst must still carry level, so the chain is not left muted once
        // the bad samples pass.
        EXPECT_GT (input.getMagnitude (0, badAt + 50, length - badAt - 50), 0.1f);
    }
}

TEST (BadInput, ParameterValuesThatAreNotNumbersCountAsTheDefault)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr int blockSize = 256;

    const char* ids[] = { "bypassAll", "width", "widthAutoGain", "stereoize", "bassMono", "bypassNoiseMid",
                          "noiseMidAmt", "noiseMidRls", "noiseMidLowCut", "noiseMidHighCut", "bypassNoiseSide",
                          "noiseSideAmt", "noiseSideRls", "noiseSideLowCut", "noiseSideHighCut" };

    for (auto* id : ids)
    {
        // NaN reads as the default; the infinities keep the clamping of
        // juce::NormalisableRange::convertTo0to1 to 1 and 0.
        Host probe (48000.0);
        // Read from a fresh host before any change, so this is the parameter's own default.
        const auto defaultValue = probe.owner->apvts.getParameter (id)->getDefaultValue();

        const auto isNoiseAmount = juce::String (id).endsWith ("Amt");

        // Each bad value is paired with what the clean host gets instead: the default for NaN, 1
        // for +inf and 0 for -inf.
        for (const auto& [bad, standIn] : { std::pair (nan, defaultValue), std::pair (inf, 1.0f), std::pair (-inf, 0.0f) })
        {
            SCOPED_TRACE (juce::String (id) + " = " + juce::String (bad));

            // Noise that sounds is random, so two runs can only be compared while it is off.
            if (isNoiseAmount && standIn != 0.0f)
                continue;

            // Without noise the chain is deterministic: the faulty run must equal one that got the stand-in.
            Host faulty (48000.0), clean (48000.0);
            switchEverythingOn (faulty, false);
            switchEverythingOn (clean, false);

            auto output = makeNoise (2, 40 * blockSize, 0.5f);
            auto expected = output;

            // Each call wraps the same window of both buffers without copying, so both hosts
            // process the same span in place. For example, run (4, 2) covers samples 1024 to 1535.
            const auto run = [&] (int firstBlock, int numBlocks)
            {
                juce::AudioBuffer<float> a (output.getArrayOfWritePointers(), 2, firstBlock * blockSize, numBlocks * blockSize);
                juce::AudioBuffer<float> b (expected.getArrayOfWritePointers(), 2, firstBlock * blockSize, numBlocks * blockSize);
                faulty.processInBlocks (a, blockSize);
                clean.processInBlocks (b, blockSize);
            };

            // Four ordinary blocks first, then two blocks with the bad value, then 34 blocks with
            // an ordinary value again, 40 blocks in all.
            run (0, 4);
            faulty.set (id, bad);
            clean.set (id, standIn);
            run (4, 2);

            // The noise amounts go back to 0 rather than 0.8, so that both runs stay deterministic
            // to the end.
            const auto after = isNoiseAmount ? 0.0f : 0.8f;
            faulty.set (id, after);
            clean.set (id, after);
            run (6, 34);

            // The whole 10240 samples must match exactly, including the two blocks that had the
            // bad value.
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < output.getNumSamples(); ++n)
                    ASSERT_EQ (output.getSample (ch, n), expected.getSample (ch, n)) << "channel " << ch << " at " << n;
        }

        // With both noises on, the noise's own settings: finite throughout, and the noise returns.
        Host noisy (48000.0), quiet (48000.0);
        switchEverythingOn (noisy, true);
        switchEverythingOn (quiet, false);
        // Taken before NaN is set: the value switchEverythingOn left, or the default for
        // parameters it did not touch.
        const auto good = noisy.raw (id);

        auto output = makeNoise (2, 40 * blockSize, 0.5f, 7);
        auto reference = output;

        noisy.set (id, nan);
        juce::AudioBuffer<float> during (output.getArrayOfWritePointers(), 2, 0, 4 * blockSize);
        noisy.processInBlocks (during, blockSize);

        noisy.set (id, good);
        juce::AudioBuffer<float> after (output.getArrayOfWritePointers(), 2, 4 * blockSize, 36 * blockSize);
        noisy.processInBlocks (after, blockSize);
        // quiet has no noise, so subtracting its output from noisy's leaves roughly what the noise
        // added.
        quiet.processInBlocks (reference, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < output.getNumSamples(); ++n)
                ASSERT_TRUE (isOrdinaryFloat (output.getSample (ch, n))) << id << " channel " << ch << " at " << n;

        // The last blocks still carry noise, unless the setting itself switches the noise off.
        const auto start = 30 * blockSize, length = 10 * blockSize;
        juce::AudioBuffer<float> added (2, length);

        for (int ch = 0; ch < 2; ++ch)
        {
            added.copyFrom (ch, 0, output, ch, start, length);
            // added holds output minus reference for each channel.
            added.addFrom (ch, 0, reference, ch, start, length, -1.0f);
        }

        if (std::string (id) != "bypassAll")
        {
            // The summed RMS of both channels must exceed 0.01 for every parameter except
            // bypassAll.
            EXPECT_GT (added.getRMSLevel (0, 0, length) + added.getRMSLevel (1, 0, length), 0.01f) << id;
        }
    }
}

TEST (BadInput, LoudOrdinaryInputIsProcessedAsUsual)
{
    Host host (48000.0);
    // Samples around 1000 are far below the 2.0e15 that the first test expects to be silenced, so
    // they must pass as ordinary values.
    auto buffer = makeNoise (2, 4096, 1000.0f);
    buffer.setSample (0, 10, 1000.0f);
    buffer.setSample (1, 11, -1000.0f);
    const auto original = buffer;
    host.processInBlocks (buffer, 512);

    // Width 0.5 and nothing else switched on: the chain is an identity within float rounding.
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 4096; ++n)
            ASSERT_NEAR (buffer.getSample (ch, n), original.getSample (ch, n), 1e-3) << ch << " " << n;
}

TEST (BadInput, EveryRateAndBlockSizeGivesOrdinaryOutput)
{
    juce::Random sizes (99);
    const double rates[] = { 8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0,
                             96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };

    for (const auto channels : { 2, 1 })
    {
        // One processor through all rates, as a host that changes its rate would use it.
        Host host (rates[0], channels, 512);
        switchEverythingOn (host, true);
        auto input = makeNoise (channels, 8192, 0.5f, 5);

        for (const auto rate : rates)
        {
            // Told the new rate, then prepared for it, in the order a host uses.
            host.processor.setRateAndBufferSizeDetails (rate, 512);
            host.processor.prepareToPlay (rate, 512);
            juce::MidiBuffer midi;
            int processed = 0;

            for (int call = 0; processed < 40000; ++call)
            {
                // The first three calls use the edge sizes 0, 1 and 8192. After that, nextInt
                // (8193) gives sizes from 0 to 8192, which always fit the 8192-sample input. Calls
                // continue until at least 40000 samples have been processed.
                const auto size = call < 3 ? std::array<int, 3> { 0, 1, 8192 }[(size_t) call] : sizes.nextInt (8193);
                juce::AudioBuffer<float> block (channels, size);

                for (int ch = 0; ch < channels; ++ch)
                    block.copyFrom (ch, 0, input, ch, 0, size);

                host.processor.processBlock (block, midi);
                processed += size;

                for (int ch = 0; ch < channels; ++ch)
                    for (int n = 0; n < size; ++n)
                        ASSERT_TRUE (isOrdinaryFloat (block.getSample (ch, n))) << rate << " Hz, block " << size << ", " << n;
            }

            // Nothing reads these two queues during the test, so they are emptied after each rate.
            Host::drain (host.owner->vectorscopeQueue);
            Host::drain (host.owner->correlometerQueue);
        }
    }
}

TEST (BadInput, AnySampleRateAHostMayPassGivesFiniteOutput)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    constexpr auto highest = QELMAudioProcessor::maxSampleRate;

    enum class Expect { passThrough, sameAsHighest, finite };

    // Three groups of rates. Unusable rates must leave the audio untouched and keep the 48000 from
    // the earlier prepare. Rates above the maximum must act exactly like maxSampleRate. Small
    // positive rates need only finite output and are reported as they are. 239 and 241 lie on
    // either side of 240 Hz.
    const std::pair<double, Expect> rates[] = {
        { std::numeric_limits<double>::quiet_NaN(), Expect::passThrough },
        { inf, Expect::passThrough }, { -inf, Expect::passThrough }, { -48000.0, Expect::passThrough },
        { 0.0, Expect::passThrough }, { -0.0, Expect::passThrough },
        { 1.0e12, Expect::sameAsHighest }, { 1.0e300, Expect::sameAsHighest },
        { std::numeric_limits<double>::max(), Expect::sameAsHighest },
        // Below twice the crossover, where the split must move below Nyquist for its sections to stay stable.
        { 1.0e-30, Expect::finite }, { 0.5, Expect::finite }, { 33.0, Expect::finite },
        { 150.0, Expect::finite }, { 239.0, Expect::finite }, { 241.0, Expect::finite },
    };

    const auto input = makeNoise (2, 8192, 0.5f, 7);

    // Each rate gets a fresh host. The run returns the output together with the rate the editor
    // would be shown.
    const auto run = [&] (double rate)
    {
        // Prepared at an ordinary rate first, as a host that changes its rate would have.
        Host host (48000.0);
        switchEverythingOn (host, false);
        host.processor.prepareToPlay (rate, 512);

        auto output = input;
        host.processInBlocks (output, 512);
        return std::make_pair (output, host.owner->editorSampleRate.load());
    };

    // The output at maxSampleRate is the reference for the sameAsHighest cases, and its editor
    // rate must be that maximum.
    const auto [atHighest, highestForEditor] = run (highest);
    EXPECT_EQ (highestForEditor, (float) highest);

    for (const auto& [rate, expected] : rates)
    {
        const auto [output, editorRate] = run (rate);

        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < output.getNumSamples(); ++n)
                ASSERT_TRUE (isOrdinaryFloat (output.getSample (ch, n))) << rate << " Hz, sample " << n;

        // Pass-through rates are compared with the untouched input, and rates above the maximum
        // with the output at the maximum.
        const auto& reference = expected == Expect::passThrough ? input : atHighest;

        if (expected == Expect::finite)
        {
            // For small positive rates the output may differ from any reference, so only the
            // reported rate is checked.
            EXPECT_EQ (editorRate, (float) rate) << rate;
            continue;
        }

        EXPECT_EQ (editorRate, expected == Expect::passThrough ? 48000.0f : (float) highest) << rate;

        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < output.getNumSamples(); ++n)
                ASSERT_EQ (output.getSample (ch, n), reference.getSample (ch, n)) << rate << " Hz, sample " << n;
    }
}

TEST (BadInput, AnUnusableRateAfterAGoodOneLeavesTheChainUntilTheNextGoodOne)
{
    Host host (48000.0);
    switchEverythingOn (host, false);
    const auto input = makeNoise (2, 2048, 0.5f, 3);

    const auto processed = [&]
    {
        auto output = input;
        host.processInBlocks (output, 512);
        return output;
    };

    // A NaN rate after a good prepare must leave channel 0 exactly equal to the input. The next
    // good prepare must bring processing back, which sample 1000 shows by changing.
    host.processor.prepareToPlay (std::numeric_limits<double>::quiet_NaN(), 512);
    const auto passed = processed();

    for (int n = 0; n < input.getNumSamples(); ++n)
        ASSERT_EQ (passed.getSample (0, n), input.getSample (0, n)) << n;

    host.processor.prepareToPlay (48000.0, 512);
    EXPECT_NE (processed().getSample (0, 1000), input.getSample (0, 1000));
    EXPECT_TRUE (host.owner->readyForEditor.load());
}
