#include "hosting/HostingTestHelpers.h"

#include "common/AllocationCounter.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <pluginterfaces/base/ibstream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <limits>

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

/** A stream into memory set aside beforehand: writing to it allocates nothing. */
class PresizedStream : public Steinberg::IBStream
{
public:
    explicit PresizedStream (size_t capacity) : bytes (capacity) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    // Lives on the test's stack; the plug-in only borrows it.
    Steinberg::uint32 PLUGIN_API addRef() override  { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read (void*, Steinberg::int32, Steinberg::int32* numRead) override
    {
        if (numRead != nullptr)
            *numRead = 0;

        return Steinberg::kNotImplemented;
    }

    Steinberg::tresult PLUGIN_API write (void* data, Steinberg::int32 numBytes, Steinberg::int32* numWritten) override
    {
        const auto count = (size_t) juce::jlimit (0, (int) (bytes.size() - used), (int) numBytes);
        std::memcpy (bytes.data() + used, data, count);
        used += count;

        if (numWritten != nullptr)
            *numWritten = (Steinberg::int32) count;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64, Steinberg::int32, Steinberg::int64*) override { return Steinberg::kNotImplemented; }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* position) override
    {
        if (position != nullptr)
            *position = (Steinberg::int64) used;

        return Steinberg::kResultOk;
    }

    size_t getNumBytesWritten() const noexcept { return used; }

private:
    std::vector<char> bytes;
    size_t used = 0;
};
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

// The plug-in is a library of its own: its allocations are counted only while this binary's
// allocation functions reach it (see tests/CMakeLists.txt). Without this control, a count that
// could no longer see them would pass the test below by reading 0.
TEST_F (HostedRealtime, AllocationCounterSeesThePluginsOwnAllocations)
{
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting needs the unsanitised Linux test build";

    // The component's own call, without the host's state handling around it.
    auto* component = getVst3Component (*plugin);
    ASSERT_NE (component, nullptr);

    PresizedStream stream (1 << 20);
    std::size_t allocations = 0;

    {
        ScopedAllocationCounter counter;
        ASSERT_EQ (component->getState (&stream), Steinberg::kResultOk);
        allocations = counter.getCount();
    }

    ASSERT_GT (stream.getNumBytesWritten(), 0u);
    EXPECT_GT (allocations, 0u);
}

// Only allocations are counted in this binary, not lock calls: it does not wrap the locking
// functions, and the framework's wrappers take juce::AudioProcessor::getCallbackLock in every block.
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
    juce::AudioBuffer<float> buffer (2, maxBlock);
    juce::MidiBuffer midi;
    juce::Random random (3);

    const auto allocations = allocationsOfSecondPass ([&]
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
    });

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
