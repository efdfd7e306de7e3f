/*
 * Feeds four stereo test tones through a real processor's processBlock and lets a Vectorscope and
 * a Correlometer drain its output by painting them. Each meter is then checked against values
 * computed from the captured output. The scope's drawn frame must equal the last block turned into
 * mid and side, and the correlometer must match the correlation of the last 10,000 pairs. For
 * tones that lie on one line, the rendered dots must sit on the matching diagonal. Each tone gets
 * its own processor, which copies the fixture's themes so that the pure accent colour is current.
 */
#include "Correlometer.h"
#include "MeterTestSupport.h"
#include "Vectorscope.h"

using namespace meter_test;

namespace
{
// One test tone: the left channel gets 0.5 × leftGain × sin, and the right gets 0.5 × (rightGain ×
// sin + rightQuadrature × cos).
struct Signal
{
    const char* name;
    float leftGain, rightGain, rightQuadrature;
    int lineSign; // dots satisfy dx = lineSign * dy; 2 = no single line
};

using ProcessorToMetersTest = MeterFixture;
} // namespace

// Needs the audio chain's processBlock, which hands every output pair to both meter queues.
TEST_F (ProcessorToMetersTest, MetersShowWhatTheAudioThreadProduced)
{
    // The mixed tone carries a cosine part on the right, so left and right are out of phase and
    // its dots leave a single line; that is why it has lineSign 2 and skips the diagonal check.
    const Signal signals[] = {
        { "left only", 1.0f, 0.0f, 0.0f, 1 },
        { "right only", 0.0f, 1.0f, 0.0f, -1 },
        { "mono", 1.0f, 1.0f, 0.0f, 0 },
        { "mixed", 1.0f, 0.4f, 0.3f, 2 },
    };

    constexpr int blockSize = 735; // one vectorscope frame at 44.1 kHz and 60 Hz
    // 14 blocks × 735 = 10,290 pairs, enough to fill the 10,000-pair correlation window below.
    constexpr int numBlocks = 14;
    constexpr int scale = 4;

    lineWidths.set (4.0f);

    for (const auto& signal : signals)
    {
        SCOPED_TRACE (signal.name);

        // A fresh processor for each tone, so no queued pairs or meter state carry over from the
        // previous one.
        QELMAudioProcessor audio;
        audio.themeManager = processor.themeManager;
        audio.prepareToPlay (44100.0, blockSize);

        Vectorscope scope (audio, lineWidths);
        scope.setBounds (0, 0, 200, 200);
        scope.prepare (60);
        // At 44.1 kHz and 60 frames per second a frame holds 44100 / 60 = 735 points, so each
        // block fills exactly one frame.
        ASSERT_EQ (scope.getNumPoints(), blockSize);

        Correlometer meter (audio, lineWidths);
        meter.setBounds (0, 0, 400, 32);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<Pair> output;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                // The phase uses the absolute sample index, so the 300 Hz tone runs on across
                // block edges without a jump.
                const auto phase = juce::MathConstants<float>::twoPi * 300.0f * (float) (block * blockSize + i) / 44100.0f;
                buffer.setSample (0, i, 0.5f * signal.leftGain * std::sin (phase));
                buffer.setSample (1, i, 0.5f * (signal.rightGain * std::sin (phase) + signal.rightQuadrature * std::cos (phase)));
            }

            audio.processBlock (buffer, midi);

            // The pairs are read back after processBlock, so output holds what the chain produced,
            // not what was fed in.
            for (int i = 0; i < blockSize; ++i)
                output.push_back ({ buffer.getSample (0, i), buffer.getSample (1, i) });

            paintOnce (meter);

            // The scope is painted after every block but the last; the render below makes its
            // fourteenth paint, so the image shows the frame built from the last block.
            if (block < numBlocks - 1)
                paintOnce (scope);
        }

        const auto image = render (scope, scale);

        // The drawn frame is the last block's output as (mid, side).
        const auto& frame = scope.getReadPoints();
        // All 14 × 735 = 10,290 pairs passed through the scope's queue, and the write index ends
        // back at 0 because each block filled exactly one frame.
        ASSERT_EQ (scope.getDrainCounter(), numBlocks * blockSize);
        ASSERT_EQ (scope.getWriteIndex(), 0);

        for (int i = 0; i < blockSize; ++i)
        {
            const auto& lr = output[(size_t) ((numBlocks - 1) * blockSize + i)];
            // Mid is (L + R) / √2 and side is (L − R) / √2.
            EXPECT_NEAR (frame[(size_t) i].first, (lr.first + lr.second) / juce::MathConstants<float>::sqrt2, 1.0e-6f);
            EXPECT_NEAR (frame[(size_t) i].second, (lr.first - lr.second) / juce::MathConstants<float>::sqrt2, 1.0e-6f);
        }

        // The correlation over the last 10,000 output pairs.
        double cross = 0.0, leftPower = 0.0, rightPower = 0.0;

        // The last 10,000 of the 10,290 pairs.
        for (size_t i = output.size() - 10000; i < output.size(); ++i)
        {
            cross += (double) output[i].first * output[i].second;
            leftPower += (double) output[i].first * output[i].first;
            rightPower += (double) output[i].second * output[i].second;
        }

        // A silent channel has zero power; the expected value is then 0 rather than a division by
        // zero.
        const auto expected = leftPower * rightPower == 0.0 ? 0.0 : cross / std::sqrt (leftPower * rightPower);
        EXPECT_NEAR (meter.getCorrelation(), expected, 1.0e-3);
        ASSERT_EQ (meter.getDrainCounter(), numBlocks * blockSize);

        if (signal.lineSign == 2)
            continue;

        const auto centre = juce::Point<float> (scale * 100.0f + 2.0f, scale * 100.0f + 2.0f);
        // Besides the slope, this also needs dots more than 100 image pixels above and below the
        // centre.
        expectDotsOnDiagonal (image, centre, (float) signal.lineSign);
    }
}
