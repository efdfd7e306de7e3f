#include "hosting/HostingTestHelpers.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <pluginterfaces/base/ibstream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <limits>

namespace HostingTests
{

namespace
{
using Steinberg::int32;
using Steinberg::int64;

/** A host's stream over bytes in memory. Its reads give at most `cap` bytes each, as VST3
    allows, and the read numbered `overReportedRead` (from 0) reports one byte more than it was
    asked for, as no stream may. A sized stream offers ISizeableStream, as most hosts' streams do.
*/
class HostStream : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    struct Reads
    {
        bool sized = true;
        int32 cap = std::numeric_limits<int32>::max();
        int overReportedRead = -1;
    };

    HostStream() = default;
    HostStream (const juce::MemoryBlock& contents, Reads readsToGive) : bytes (contents), reads (readsToGive) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        using Steinberg::FUnknownPrivate::iidEqual;

        if (iidEqual (iid, Steinberg::IBStream_iid) || iidEqual (iid, Steinberg::FUnknown_iid))
            *object = static_cast<Steinberg::IBStream*> (this);
        else if (reads.sized && iidEqual (iid, Steinberg::ISizeableStream_iid))
            *object = static_cast<Steinberg::ISizeableStream*> (this);
        else
            *object = nullptr;

        return *object != nullptr ? Steinberg::kResultOk : Steinberg::kNoInterface;
    }

    // Lives on the test's stack; the plug-in only borrows it.
    Steinberg::uint32 PLUGIN_API addRef() override  { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numRead) override
    {
        const auto count = juce::jmax ((int64) 0, juce::jmin ((int64) numBytes, (int64) reads.cap, getSize() - position));
        std::memcpy (buffer, static_cast<const char*> (bytes.getData()) + position, (size_t) count);
        position += count;

        if (numRead != nullptr)
            *numRead = numReads++ == reads.overReportedRead ? numBytes + 1 : (int32) count;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numWritten) override
    {
        bytes.append (buffer, (size_t) numBytes);
        position = getSize();

        if (numWritten != nullptr)
            *numWritten = numBytes;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (int64 offset, int32 mode, int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : getSize();

        if (base + offset < 0 || base + offset > getSize())
            return Steinberg::kResultFalse;

        position = base + offset;
        return tell (result);
    }

    Steinberg::tresult PLUGIN_API tell (int64* result) override
    {
        if (result != nullptr)
            *result = position;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = getSize();
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API setStreamSize (int64) override { return Steinberg::kResultFalse; }

    const juce::MemoryBlock& getBytes() const noexcept { return bytes; }

private:
    int64 getSize() const noexcept { return (int64) bytes.getSize(); }

    juce::MemoryBlock bytes;
    Reads reads;
    int64 position = 0;
    int numReads = 0;
};
} // namespace

//==============================================================================
/** Two instances of the built VST3: the component of `source` writes a state that the one of
    `plugin` restores from a host's stream, called as a host calls it.
*/
class HostedVst3StateStream : public HostedPlugin
{
protected:
    void SetUp() override
    {
        HostedPlugin::SetUp();
        source = open();
        ASSERT_NE (source, nullptr);
        ASSERT_NE (plugin->getBypassParameter(), nullptr);
    }

    /** The bytes that the component of `source` writes with this width and the wrapper's bypass.
        The other settings take many digits, so that the state is longer than the longest read
        tried.
    */
    juce::MemoryBlock sourceState (float width, bool bypassed)
    {
        for (const auto* id : { "stereoize", "noiseMidAmt", "noiseMidRls", "noiseMidLowCut", "noiseMidHighCut",
                                "noiseSideAmt", "noiseSideRls", "noiseSideLowCut", "noiseSideHighCut" })
            QelmHost::findParameter (*source, ids, id)->setValue (0.3141593f);

        QelmHost::findParameter (*source, ids, "width")->setValue (width);
        source->getBypassParameter()->setValue (bypassed ? 1.0f : 0.0f);

        HostStream written;
        EXPECT_EQ (getVst3Component (*source)->getState (&written), Steinberg::kResultOk);
        return written.getBytes();
    }

    void setWidthAndBypass (float width, bool bypassed)
    {
        parameter ("width").setValue (width);
        plugin->getBypassParameter()->setValue (bypassed ? 1.0f : 0.0f);
    }

    Steinberg::tresult restore (HostStream& stream)
    {
        const auto result = getVst3Component (*plugin)->setState (&stream);

        // The host's view of the parameters catches up with the component, as when it reloads.
        juce::MemoryBlock reloaded;
        plugin->getStateInformation (reloaded);
        plugin->setStateInformation (reloaded.getData(), (int) reloaded.getSize());
        return result;
    }

    float width()  { return parameter ("width").getValue(); }
    bool bypass()  { return plugin->getBypassParameter()->getValue() >= 0.5f; }

    std::unique_ptr<juce::AudioPluginInstance> source;
};

// VST3 lets a stream's read give fewer bytes than asked for: each one is taken after the last.
TEST_F (HostedVst3StateStream, ReadsOfAFewBytesRestoreTheWidthAndTheBypass)
{
    constexpr auto whole = std::numeric_limits<int32>::max();
    ASSERT_GT (sourceState (0.8125f, true).getSize(), 707u) << "a read of 707 bytes would take the state whole";

    for (const auto sized : { true, false })
    {
        for (const auto cap : { 1, 7, 707, whole })
        {
            for (const auto bypassed : { false, true })
            {
                const auto label = juce::String (sized ? "sized" : "unsized") + " stream, "
                                 + (cap == whole ? juce::String ("whole reads") : juce::String (cap) + " bytes a read")
                                 + ", bypass " + (bypassed ? "on" : "off");

                HostStream stream (sourceState (0.8125f, bypassed), { sized, cap });
                setWidthAndBypass (0.25f, ! bypassed);

                EXPECT_EQ (restore (stream), Steinberg::kResultTrue) << label;
                EXPECT_NEAR (width(), 0.8125f, 1.0e-6f) << label;
                EXPECT_EQ (bypass(), bypassed) << label;
            }
        }
    }
}

// A stream that reports more bytes than it was asked for cannot say which of them it wrote: the
// state is refused, and the plug-in keeps its own.
TEST_F (HostedVst3StateStream, StreamReportingMoreBytesThanAskedForIsRefused)
{
    struct Case
    {
        const char* label;
        HostStream::Reads reads;
    };

    // A later read is refused as well, and the wrapper's reader for streams of unknown size, which
    // it tries when the sized reader gives up, must not read on from there.
    const Case cases[] = {
        { "sized, on its first read",          { true,  std::numeric_limits<int32>::max(), 0 } },
        { "sized, on its third read of 7",     { true,  7, 2 } },
        { "unsized, on its first read",        { false, std::numeric_limits<int32>::max(), 0 } },
        { "unsized, on its third read of 7",   { false, 7, 2 } },
    };

    const auto state = sourceState (0.8125f, true);

    for (const auto& c : cases)
    {
        HostStream stream (state, c.reads);
        setWidthAndBypass (0.25f, false);

        EXPECT_EQ (restore (stream), Steinberg::kResultFalse) << c.label;
        EXPECT_NEAR (width(), 0.25f, 1.0e-6f) << c.label;
        EXPECT_FALSE (bypass()) << c.label;
    }

    // The same state from an honest stream still applies.
    HostStream honest (state, {});
    EXPECT_EQ (restore (honest), Steinberg::kResultTrue);
    EXPECT_NEAR (width(), 0.8125f, 1.0e-6f);
    EXPECT_TRUE (bypass());
}

} // namespace HostingTests
