/*
 * Checks the built VST3 as a host sees it, through the shared HostedPlugin fixture, which supplies
 * the instance, its textual ids in order, lookup by id and fresh instances. The tests cover the
 * description and channel layout, and the order, names, default texts and stable numeric ids of
 * the fifteen parameters. They also check text conversion in both directions and state that
 * round-trips into a new instance, nests the plug-in's own XML document inside the host's, and is
 * ignored when damaged.
 */
#include "hosting/HostingTestHelpers.h"

namespace HostingTests
{

using HostedParameters = HostedPlugin;

TEST_F (HostedParameters, LoadsAsAnEffectWithoutMidi)
{
    const auto description = plugin->getPluginDescription();

    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.name, "QELM");
    EXPECT_EQ (description.manufacturerName, "Quarnel");
    EXPECT_EQ (description.version, "1.0.1");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    // No tail, and two channels each way, as an effect host would route it.
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
}

TEST_F (HostedParameters, FifteenParametersInOrderWithTheirNamesAndDefaultTexts)
{
    struct Expected { const char* id; const char* name; const char* defaultText; };

    const Expected expected[] = {
        { "bypassAll",        "Bypass All",          "Off" },
        { "width",            "Width",               "100%" },
        { "widthAutoGain",    "Width Auto Gain",     "Off" },
        { "stereoize",        "Stereoize",           "0%" },
        { "bassMono",         "Bass Mono",           "Off" },
        { "bypassNoiseMid",   "Bypass Noise Mid",    "Off" },
        { "noiseMidAmt",      "Noise Mid Amount",    "-inf" },
        { "noiseMidRls",      "Noise Mid Release",   "50ms" },
        { "noiseMidLowCut",   "Noise Mid Low Cut",   "20 Hz" },
        { "noiseMidHighCut",  "Noise Mid High Cut",  "20 kHz" },
        { "bypassNoiseSide",  "Bypass Noise Side",   "Off" },
        { "noiseSideAmt",     "Noise Side Amount",   "-inf" },
        { "noiseSideRls",     "Noise Side Release",  "50ms" },
        { "noiseSideLowCut",  "Noise Side Low Cut",  "20 Hz" },
        { "noiseSideHighCut", "Noise Side High Cut", "20 kHz" },
    };

    const auto& parameters = plugin->getParameters();

    // The VST3 wrapper adds its own bypass after the plug-in's parameters, as the plug-in names none.
    ASSERT_EQ (parameters.size(), 16);
    // Index 15 is both the wrapper's bypass and the last entry, so the plug-in's own parameters
    // are 0 to 14.
    EXPECT_EQ (plugin->getBypassParameter(), parameters[15]);
    EXPECT_EQ (parameters[15]->getName (100), "Bypass");

    for (int i = 0; i < 15; ++i)
    {
        SCOPED_TRACE (expected[i].id);
        auto& p = *parameters[i];

        EXPECT_EQ (ids[i], expected[i].id);
        EXPECT_EQ (p.getName (1024), expected[i].name);
        // A new instance must sit at its defaults: the default value's text and the current text
        // both match.
        EXPECT_EQ (p.getText (p.getDefaultValue(), 1024), expected[i].defaultText);
        EXPECT_EQ (p.getCurrentValueAsText(), expected[i].defaultText);
        EXPECT_TRUE (p.isAutomatable());
    }
}

TEST_F (HostedParameters, Vst3IdsAreTheWrappersHashesOfTheTextualIds)
{
    // What a VST3 host stores in its automation: must stay stable across versions.
    for (int i = 0; i < 15; ++i)
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (plugin->getParameters()[i]);
        ASSERT_NE (hosted, nullptr);
        // The expected id is the String hash as unsigned with its top bit cleared, in decimal;
        // e.g. a hash of -5 becomes 0xFFFFFFFB, then 0x7FFFFFFB, shown as 2147483643.
        EXPECT_EQ (hosted->getParameterID(),
                   juce::String (static_cast<juce::uint32> (ids[i].hashCode()) & 0x7fffffffu)) << ids[i];
    }
}

TEST_F (HostedParameters, TextsOfValuesReachTheHostUnchanged)
{
    struct Case { const char* id; float value; const char* text; };

    const Case cases[] = {
        { "width",           0.25f,  "50%" },
        { "width",           0.75f,  "+10.0 dB" },
        { "width",           0.99f,  "+19.6 dB" },
        { "stereoize",       0.1f,   "10%" },
        { "noiseMidAmt",     0.001f, "-50 dB" },
        { "noiseSideAmt",    0.9f,   "+4 dB" },
        { "noiseMidRls",     0.25f,  "25ms" },
        { "noiseSideLowCut", 0.75f,  "3.6 kHz" },
        { "noiseMidHighCut", 0.25f,  "112 Hz" },
        { "bassMono",        1.0f,   "On" },
    };

    // A length of 1024 is far beyond any text here, so none is cut short.
    for (const auto& c : cases)
        EXPECT_EQ (parameter (c.id).getText (c.value, 1024), c.text) << c.id << " at " << c.value;
}

TEST_F (HostedParameters, TypedTextsGoThroughThePluginsOwnReading)
{
    struct Case { const char* id; const char* typed; float value; const char* shown; };

    // Cases include an empty text giving the top value, "250" for a release clamped to the top at
    // 100ms, and "12.5 %" read as 0.125 but shown rounded to "13%".
    const Case cases[] = {
        { "noiseMidAmt",      "-INF",    0.0f,   "-inf" },
        { "noiseMidAmt",      "-20 dB",  0.5f,   "-20 dB" },
        { "noiseSideAmt",     "",        1.0f,   "+10 dB" },
        { "noiseMidRls",      "250",     1.0f,   "100ms" },
        { "noiseSideLowCut",  "440 Hz",  0.447f, "440 Hz" },
        { "noiseMidHighCut",  "1k",      0.566f, "1 kHz" },
        { "stereoize",        "12.5 %",  0.125f, "13%" },
        { "width",            "+6 dB",   0.65f,  "+6.0 dB" },
        { "width",            "50%",     0.25f,  "50%" },
        { "widthAutoGain",    "on",      1.0f,   "On" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " typed \"" + c.typed + "\"");
        auto& p = parameter (c.id);
        const auto value = p.getValueForText (c.typed);

        // The tolerance allows for the expected values being given to three places, such as 0.447
        // and 0.566.
        EXPECT_NEAR (value, c.value, 0.001f);
        p.setValue (value);
        EXPECT_EQ (p.getCurrentValueAsText(), c.shown);
    }
}

//==============================================================================
TEST_F (HostedParameters, StateRoundTripsIntoANewInstance)
{
    const std::pair<const char*, float> changes[] = {
        { "bypassAll", 1.0f }, { "width", 0.8125f }, { "stereoize", 0.3f }, { "bassMono", 1.0f },
        { "noiseMidAmt", 0.625f }, { "noiseMidRls", 0.1f }, { "noiseSideLowCut", 0.4f },
        { "noiseSideHighCut", 0.9f }, { "bypassNoiseSide", 1.0f },
    };

    for (const auto& [id, value] : changes)
        parameter (id).setValue (value);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    // open() gives a second, independent instance at its defaults, so only the restored state can
    // move its values.
    auto restored = open();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());

    // Only the fifteen plug-in parameters are compared; the wrapper's bypass at index 15 is left
    // out.
    for (int i = 0; i < 15; ++i)
    {
        auto& saved = *plugin->getParameters()[i];
        auto& loaded = *restored->getParameters()[i];

        EXPECT_NEAR (loaded.getValue(), saved.getValue(), 1.0e-6f) << ids[i];
        EXPECT_EQ (loaded.getCurrentValueAsText(), saved.getCurrentValueAsText()) << ids[i];
    }
}

TEST_F (HostedParameters, HostStateCarriesThePluginsParameterDocument)
{
    parameter ("width").setValue (0.75f);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    // The host's state is JUCE binary XML whose IComponent child holds the component's own state
    // as base64.
    const auto hostXml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (hostXml, nullptr);
    auto* component = hostXml->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);

    juce::MemoryBlock own;
    ASSERT_TRUE (own.fromBase64Encoding (component->getAllSubText()));
    // The inner block is again in copyXmlToBinary's layout, a 4-byte tag, a 4-byte size, then the
    // XML text, so 9 bytes is the least that can hold a document.
    ASSERT_GE (own.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (own.getData()), 4), "VC2!");

    const auto document = juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "Params");
    // One child per plug-in parameter; the wrapper's bypass is not part of this document.
    EXPECT_EQ (document->getNumChildElements(), 15);

    auto* width = document->getChildByAttribute ("id", "width");
    ASSERT_NE (width, nullptr);
    EXPECT_NEAR (width->getDoubleAttribute ("value"), 0.75, 1.0e-6);
}

TEST_F (HostedParameters, DamagedPluginStateInsideAHostStateChangesNothing)
{
    parameter ("width").setValue (0.25f);

    using namespace std::string_literals;

    // Cut short inside the document, an empty document, no envelope.
    const std::string damaged[] = {
        "VC2!\xe8\x03\x00\x00<Params><PARAM id=\"width\" value="s,
        "VC2!\x00\x00\x00\x00\x00"s,
        "not a state at all"s,
    };

    for (const auto& bytes : damaged)
    {
        juce::MemoryBlock own (bytes.data(), bytes.size());
        // Each damaged block is wrapped in the same outer shape the host state has, so only the
        // inner part is faulty.
        juce::XmlElement hostState ("VST3PluginState");
        hostState.createNewChildElement ("IComponent")->addTextElement (own.toBase64Encoding());

        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (hostState, state);
        plugin->setStateInformation (state.getData(), (int) state.getSize());

        // "50%" is the text of width at 0.25, set before the loop, so any load that took effect
        // would show here.
        EXPECT_EQ (parameter ("width").getCurrentValueAsText(), "50%");
    }
}

} // namespace HostingTests
