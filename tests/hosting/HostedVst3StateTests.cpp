#include "hosting/HostingTestHelpers.h"

#include <cstdint>

namespace HostingTests
{

namespace
{
constexpr char privateDataMagic[] = "JUCEPrivateData";
constexpr size_t magicSize = sizeof (privateDataMagic) - 1;

/** The component's own bytes inside the state that JUCE's VST3 hosting keeps for a project. */
juce::MemoryBlock getComponentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);

    juce::MemoryBlock own;

    if (const auto hostXml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
        if (auto* component = hostXml->getChildByName ("IComponent"))
            own.fromBase64Encoding (component->getAllSubText());

    return own;
}

/** Hands the component exactly these bytes, as a host restoring a project does. */
void setComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& own)
{
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (own.toBase64Encoding());

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (hostState, state);
    instance.setStateInformation (state.getData(), (int) state.getSize());
}

/** The wrapper's trailer: a size, little-endian, and the magic text. */
void appendTrailer (juce::MemoryBlock& block, uint64_t size)
{
    for (int i = 0; i < 8; ++i)
    {
        const auto byte = (char) ((size >> (8 * i)) & 0xff);
        block.append (&byte, 1);
    }

    block.append (privateDataMagic, magicSize);
}

/** The plug-in's own part of a state the wrapper wrote: everything before its zero marker. */
juce::MemoryBlock getPluginsPart (const juce::MemoryBlock& own)
{
    const auto* bytes = static_cast<const char*> (own.getData());
    const auto total = own.getSize();

    if (total < magicSize + 16 || std::memcmp (bytes + total - magicSize, privateDataMagic, magicSize) != 0)
        return {};

    uint64_t privateSize = 0;
    for (int i = 0; i < 8; ++i)
        privateSize |= (uint64_t) (uint8_t) bytes[total - magicSize - 8 + (size_t) i] << (8 * i);

    if (privateSize > total - magicSize - 16)
        return {};

    return { bytes, total - magicSize - 16 - (size_t) privateSize };
}

/** The plug-in's own part followed by a private-data block, framed as the wrapper frames one. */
juce::MemoryBlock withPrivateBlock (const juce::MemoryBlock& pluginsPart, const juce::MemoryBlock& block)
{
    auto state = pluginsPart;
    const uint64_t zero = 0;
    state.append (&zero, sizeof (zero));
    state.append (block.getData(), block.getSize());
    appendTrailer (state, block.getSize());
    return state;
}

/** A private-data tree in the binary form of juce::ValueTree: its type, then what the caller
    writes (properties and children, with their counts).
*/
juce::MemoryBlock privateTree (const std::function<void (juce::MemoryOutputStream&)>& contents)
{
    juce::MemoryOutputStream out;
    out.writeString (privateDataMagic);
    contents (out);
    return out.getMemoryBlock();
}

// The markers that juce::var writes before a value.
constexpr char intMarker = 1, trueMarker = 2, falseMarker = 3, arrayMarker = 7;

/** One property holding a boolean, as the wrapper writes its bypass. */
void writeBool (juce::MemoryOutputStream& out, const char* name, bool value)
{
    out.writeString (name);
    out.writeCompressedInt (1);
    out.writeByte (value ? trueMarker : falseMarker);
}
} // namespace

//==============================================================================
/** A saved state whose end claims a private-data block, as JUCE's VST3 wrapper writes one, but
    whose claimed size the data cannot hold. A project from elsewhere can hold such a state.
*/
class HostedVst3State : public HostedPlugin
{
protected:
    void expectParametersInRange (const char* label)
    {
        for (auto* p : plugin->getParameters())
        {
            const auto value = p->getValue();
            EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << label << ": " << p->getName (100);
        }
    }
};

TEST_F (HostedVst3State, PrivateDataSizeThatTheDataCannotHoldIsNoBlock)
{
    // A state as the wrapper writes it, with the wrapper's own bypass on.
    auto source = open();
    ASSERT_NE (source, nullptr);
    QelmHost::findParameter (*source, ids, "width")->setValue (0.8125f);
    ASSERT_NE (source->getBypassParameter(), nullptr);
    source->getBypassParameter()->setValue (1.0f);

    const auto valid = getComponentState (*source);
    const auto pluginsPart = getPluginsPart (valid);
    ASSERT_GT (pluginsPart.getSize(), 8u);

    struct Case
    {
        const char* label;
        uint64_t claimedSize;
        bool withPluginsPart;
    };

    const Case cases[] = {
        { "2^32 + 16 after 18 bytes, 41 in all", (1ull << 32) + 16, false },
        { "4096",                                 4096,              true },
        { "-1000",                                (uint64_t) -1000,  true },
        { "one more than the data",               0,                 true },
        { "no room even for the zero marker",     0,                 false },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock lying;
        auto claimed = c.claimedSize;

        if (c.withPluginsPart)
        {
            lying = pluginsPart;
            const uint64_t zero = 0;
            lying.append (&zero, sizeof (zero));

            if (claimed == 0)
                claimed = lying.getSize() + 8 + magicSize + 1;
        }
        else if (claimed != 0)
        {
            lying.setSize (18, true);
        }

        appendTrailer (lying, claimed);

        parameter ("width").setValue (0.25f);
        plugin->getBypassParameter()->setValue (0.0f);

        setComponentState (*plugin, lying);

        expectParametersInRange (c.label);
        EXPECT_EQ (plugin->getBypassParameter()->getValue(), 0.0f) << c.label;

        // Without a block of the wrapper's, the plug-in reads its own part and ignores the rest.
        EXPECT_NEAR (parameter ("width").getValue(), c.withPluginsPart ? 0.8125f : 0.25f, 1.0e-6f) << c.label;

        // A valid state still applies afterwards, private data included.
        parameter ("width").setValue (0.25f);
        setComponentState (*plugin, valid);
        EXPECT_NEAR (parameter ("width").getValue(), 0.8125f, 1.0e-6f) << c.label;
        EXPECT_EQ (plugin->getBypassParameter()->getValue(), 1.0f) << c.label;
    }
}

//==============================================================================
// The wrapper writes one small tree holding its bypass. Any other block, however it parses, is no
// block of the wrapper's: the bypass stays as it is, and the plug-in's own part is still restored.
TEST_F (HostedVst3State, PrivateDataOtherThanTheWrappersOwnLeavesTheBypassAlone)
{
    auto source = open();
    ASSERT_NE (source, nullptr);
    QelmHost::findParameter (*source, ids, "width")->setValue (0.8125f);

    const auto validFor = [&] (bool bypassed)
    {
        source->getBypassParameter()->setValue (bypassed ? 1.0f : 0.0f);
        return getComponentState (*source);
    };

    const auto validOn = validFor (true), validOff = validFor (false);
    const auto pluginsPart = getPluginsPart (validOn);
    ASSERT_GT (pluginsPart.getSize(), 8u);

    juce::MemoryOutputStream ownBlock;
    ownBlock.write (static_cast<const char*> (validOn.getData()) + pluginsPart.getSize() + 8,
                    validOn.getSize() - pluginsPart.getSize() - 16 - magicSize);

    struct Case
    {
        const char* label;
        juce::MemoryBlock block;
    };

    const Case cases[] = {
        { "the wrapper's own with a byte more", [&] { auto b = ownBlock.getMemoryBlock(); b.append ("", 1); return b; }() },
        { "the bypass as the number 1", privateTree ([] (auto& out)
          {
              out.writeCompressedInt (1);
              out.writeString ("Bypass");
              out.writeCompressedInt (5);
              out.writeByte (intMarker);
              out.writeInt (1);
              out.writeCompressedInt (0);
          }) },
        { "the bypass on and another property", privateTree ([] (auto& out)
          {
              out.writeCompressedInt (2);
              writeBool (out, "Bypass", true);
              writeBool (out, "Other", true);
              out.writeCompressedInt (0);
          }) },
        { "an array claiming 2^31 - 1 elements", privateTree ([] (auto& out)
          {
              out.writeCompressedInt (1);
              out.writeString ("Bypass");
              out.writeCompressedInt (6);
              out.writeByte (arrayMarker);
              out.writeCompressedInt (0x7fffffff);
              out.writeCompressedInt (0);
          }) },
        { "2^30 children claimed", privateTree ([] (auto& out)
          {
              out.writeCompressedInt (1);
              writeBool (out, "Bypass", true);
              out.writeCompressedInt (1 << 30);
          }) },
        { "arrays nested two million deep", privateTree ([] (auto& out)
          {
              out.writeCompressedInt (1);
              out.writeString ("Bypass");

              for (int depth = 0; depth < 2000000; ++depth)
              {
                  out.writeCompressedInt (5);
                  out.writeByte (arrayMarker);
                  out.writeCompressedInt (1);
              }
          }) },
        { "100,000 property names", privateTree ([] (auto& out)
          {
              out.writeCompressedInt (100000);

              for (int i = 0; i < 100000; ++i)
                  writeBool (out, ("p" + juce::String (i)).toRawUTF8(), true);

              out.writeCompressedInt (0);
          }) },
    };

    for (const auto& c : cases)
    {
        parameter ("width").setValue (0.25f);
        plugin->getBypassParameter()->setValue (0.0f);

        setComponentState (*plugin, withPrivateBlock (pluginsPart, c.block));

        EXPECT_EQ (plugin->getBypassParameter()->getValue(), 0.0f) << c.label;
        EXPECT_NEAR (parameter ("width").getValue(), 0.8125f, 1.0e-6f) << c.label;
    }

    // The wrapper's own blocks restore the bypass both ways.
    setComponentState (*plugin, validOn);
    EXPECT_EQ (plugin->getBypassParameter()->getValue(), 1.0f);

    setComponentState (*plugin, validOff);
    EXPECT_EQ (plugin->getBypassParameter()->getValue(), 0.0f);
}

} // namespace HostingTests
