#include "hosting/HostingTestHelpers.h"

#include "common/AllocationCounter.h"

#include <limits>
#include <thread>

namespace HostingTests
{

namespace
{
constexpr double rate = 48000.0;
constexpr int maxBlock = 512;

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}
} // namespace

//==============================================================================
/** The built VST3 prepared for stereo at 48 kHz, run block by block as a host's render thread would. */
class HostedRealtime : public HostedPlugin
{
protected:
    void SetUp() override
    {
        HostedPlugin::SetUp();
        prepare (*plugin);
    }

    static void prepare (juce::AudioPluginInstance& instance)
    {
        ASSERT_TRUE (QelmHost::setChannelCount (instance, 2));
        instance.prepareToPlay (rate, maxBlock);
    }

    /** The next blocks of a fixed test signal, processed in place. */
    static juce::AudioBuffer<float> process (juce::AudioPluginInstance& instance, int firstBlock, int numBlocks)
    {
        const auto signal = QelmHost::makeTestSignal (2, rate, (double) (firstBlock + numBlocks) * maxBlock / rate);
        juce::AudioBuffer<float> output (2, numBlocks * maxBlock);
        output.copyFrom (0, 0, signal, 0, firstBlock * maxBlock, output.getNumSamples());
        output.copyFrom (1, 0, signal, 1, firstBlock * maxBlock, output.getNumSamples());

        juce::MidiBuffer midi;

        for (int block = 0; block < numBlocks; ++block)
        {
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, block * maxBlock, maxBlock);
            instance.processBlock (view, midi);
        }

        return output;
    }
};

TEST_F (HostedRealtime, ProcessingAllocatesNothingOnTheRenderThread)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting needs the unsanitised Linux test build";

    // Every part of the chain at work.
    for (const auto& [id, value] : { std::pair ("noiseMidAmt", 0.8f), std::pair ("noiseSideAmt", 0.7f),
                                     std::pair ("stereoize", 0.5f), std::pair ("width", 0.8f),
                                     std::pair ("widthAutoGain", 1.0f), std::pair ("bassMono", 1.0f) })
        parameter (id).setValue (value);

    const int sizes[] = { 512, 1, 64, 333, 512, 17, 256, 0, 511, 2, 128, 512 };
    std::size_t allocations = 0;

    std::thread render ([&]
    {
        juce::AudioBuffer<float> buffer (2, maxBlock);
        juce::MidiBuffer midi;
        juce::Random random (3);

        const auto run = [&]
        {
            for (int round = 0; round < 40; ++round)
            {
                for (const auto size : sizes)
                {
                    for (int channel = 0; channel < 2; ++channel)
                        for (int i = 0; i < size; ++i)
                            buffer.setSample (channel, i, random.nextFloat() - 0.5f);

                    juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, size);
                    plugin->processBlock (view, midi);
                }
            }
        };

        // The first blocks may set up what later ones reuse; from then on nothing may allocate.
        run();

        ScopedAllocationCounter counter;
        run();
        allocations = counter.getCount();
    });

    render.join();
    EXPECT_EQ (allocations, 0u);
}

//==============================================================================
TEST_F (HostedRealtime, WidthThatIsNotANumberSoundsLikeTheDefaultAndRecovers)
{
    // The same input through a second instance that gets the default where this one gets NaN.
    auto reference = open();
    ASSERT_NE (reference, nullptr);
    prepare (*reference);

    const auto referenceWidth = QelmHost::findParameter (*reference, ids, "width");
    const auto referenceBassMono = QelmHost::findParameter (*reference, ids, "bassMono");
    ASSERT_NE (referenceWidth, nullptr);
    ASSERT_NE (referenceBassMono, nullptr);

    parameter ("bassMono").setValue (1.0f);
    referenceBassMono->setValue (1.0f);

    const auto compare = [&] (int firstBlock, int numBlocks, const char* stage)
    {
        const auto output = process (*plugin, firstBlock, numBlocks);
        const auto expected = process (*reference, firstBlock, numBlocks);
        ASSERT_TRUE (allFinite (output)) << stage;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (channel, i), expected.getSample (channel, i)) << stage << ", channel " << channel << ", sample " << i;
    };

    compare (0, 4, "before");

    parameter ("width").setValue (std::numeric_limits<float>::quiet_NaN());
    referenceWidth->setValue (0.5f);
    compare (4, 2, "while NaN");

    parameter ("width").setValue (0.8f);
    referenceWidth->setValue (0.8f);
    compare (6, 40, "after");
}

TEST_F (HostedRealtime, NoiseSettingsThatAreNotNumbersLeaveTheOutputFiniteAndTheNoiseReturns)
{
    // A second instance without noise shows what the noise adds.
    auto quiet = open();
    ASSERT_NE (quiet, nullptr);
    prepare (*quiet);

    parameter ("noiseMidAmt").setValue (0.9f);
    parameter ("noiseSideAmt").setValue (0.9f);

    const char* noiseSettings[] = { "noiseMidAmt", "noiseMidRls", "noiseMidLowCut", "noiseMidHighCut",
                                    "noiseSideAmt", "noiseSideRls", "noiseSideLowCut", "noiseSideHighCut" };
    int block = 0;

    for (auto* id : noiseSettings)
    {
        const auto good = parameter (id).getValue();

        parameter (id).setValue (std::numeric_limits<float>::quiet_NaN());
        EXPECT_TRUE (allFinite (process (*plugin, block, 2))) << id << " while NaN";
        process (*quiet, block, 2);
        block += 2;

        parameter (id).setValue (good);
        auto added = process (*plugin, block, 20);
        const auto clean = process (*quiet, block, 20);
        block += 20;

        ASSERT_TRUE (allFinite (added)) << id << " after";

        for (int channel = 0; channel < 2; ++channel)
            added.addFrom (channel, 0, clean, channel, 0, clean.getNumSamples(), -1.0f);

        EXPECT_GT (added.getRMSLevel (0, 0, added.getNumSamples()), 0.01f) << id;
    }
}

} // namespace HostingTests
