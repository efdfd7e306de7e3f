/*
 * Pins the plug-in's saved state format and how loading treats good, damaged and hostile data. A
 * saved block holds four magic bytes, a little-endian 32-bit length, one line of XML with root
 * "Params" and one PARAM child (id, value) per parameter, and a final zero byte. The helpers build
 * documents as text and wrap them with binaryEnvelope, whose optional second argument writes a
 * chosen length field. The tests check that a refused document leaves every parameter unchanged,
 * and that any loaded value ends finite within 0..1. They also check that a saved state reloads to
 * equal values and saves again to identical bytes.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "common/BinaryEnvelope.h"

#include <QN_Components/QN_Components.h>

namespace
{
// Normalised values in getParameters() order, so whole states compare with one EXPECT_EQ.
std::vector<float> valuesOf (QELMAudioProcessor& processor)
{
    std::vector<float> values;

    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

// Booleans get 1 instead of floatValue because they only hold 0 or 1. This keeps the baseline
// distinct from the boolean default of 0, so an unwanted reset would show.
void setEveryParameter (QELMAudioProcessor& processor, float floatValue)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ranged->setValueNotifyingHost (ranged->isBoolean() ? 1.0f : floatValue);
    }
}

void restore (QELMAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// There is no newline after the declaration. The rootTag string is placed in both tags, so it can
// carry attributes, as OnlyTheParametersOfADocumentAreKeptForLaterSaves does.
juce::String paramsDocument (const juce::String& rootTag, const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + rootTag + ">" + children + "</" + rootTag + ">";
}

juce::String param (const juce::String& id, const juce::String& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

/** A document of about the given size: a good state padded with blanks between its children. */
juce::String paddedTo (size_t numBytes)
{
    // The blanks are inserted after the document's only "/>", so it stays well formed. Each blank
    // is one UTF-8 byte, so the result is exactly numBytes long. numBytes must be at least the
    // head's size.
    const auto head = paramsDocument ("Params", param ("width", "0.9"));
    return head.replace ("/>", "/>" + juce::String::repeatedString (" ", (int) (numBytes - head.getNumBytesAsUTF8())));
}

juce::String distinctAttributes (int count)
{
    // Written to a stream: appending to a String one piece at a time copies it each time.
    juce::MemoryOutputStream attributes;

    for (int i = 0; i < count; ++i)
        attributes << " a" << i << "=\"\"";

    // The width child means the document would set width to 0.9 if it were accepted.
    return "<Params" + attributes.toString() + ">" + param ("width", "0.9") + "</Params>";
}
} // namespace

TEST (PluginState, EnvelopeHoldsMagicLengthOneLineOfXmlAndZeroByte)
{
    QELMAudioProcessor processor;
    juce::MemoryBlock block;
    // The junk is appended first so the checks below prove getStateInformation replaces the
    // block's contents rather than appending to it.
    block.append ("junk", 4);
    processor.getStateInformation (block);

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    // Eight header bytes plus the final zero make 9, so anything larger holds some text.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length field counts only the text. For example, 600 text bytes give a 609-byte block and
    // a length of 600.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // Reads exactly the bytes between the header and the final zero.
    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8), block.getSize() - 9);
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Params");
    EXPECT_EQ (xml->getNumChildElements(), 15);

    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getNumAttributes(), 2);
    }

    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        auto* child = xml->getChildByAttribute ("id", id);
        ASSERT_NE (child, nullptr) << id;
        // Each child's value is the parameter's normalised value.
        EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), parameter->getValue()) << id;
    }
}

TEST (PluginState, RoundTripIntoNewInstanceRestoresEveryParameterButNotTheTheme)
{
    QELMAudioProcessor source;
    // Booleans get 0 or 1 by index parity. The others cycle through ten floats by index, so width
    // at index 1 gets 0.12345.
    const float floats[] = { 0.3f, 0.12345f, 0.9f, 1.0f, 0.0f, 0.77f, 0.5f, 0.25f, 0.1f, 0.6f };
    int i = 0;

    for (auto* parameter : source.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ranged->setValueNotifyingHost (ranged->isBoolean() ? (float) (i % 2) : floats[i % 10]);
        ++i;
    }

    // The destination reads 0 after loading, so the theme index is not restored from the saved
    // state.
    source.themeManager.currentTheme = 4;

    juce::MemoryBlock block;
    source.getStateInformation (block);

    QELMAudioProcessor destination;
    restore (destination, block);

    const auto expected = valuesOf (source);
    const auto actual = valuesOf (destination);

    for (size_t p = 0; p < expected.size(); ++p)
        EXPECT_NEAR (actual[p], expected[p], 1e-7f) << p;

    EXPECT_EQ (destination.themeManager.currentTheme, 0);
}

TEST (PluginState, AcceptedDocumentsLoadAndAreSavedUnderTheRootParams)
{
    // The root tag is compared without regard to case; the next save writes "Params" again.
    const std::pair<const char*, juce::String> documents[] = {
        { "Params", paramsDocument ("Params", param ("width", "0.8")) },
        { "params", paramsDocument ("params", param ("width", "0.8")) },
        { "PARAMS", paramsDocument ("PARAMS", param ("width", "0.8")) },
        { "pArAmS", paramsDocument ("pArAmS", param ("width", "0.8")) },
        { "declaration, comment and self-closing child",
          "<?xml version=\"1.0\"?><!-- saved --><Params><PARAM id=\"width\" value=\"0.8\"/></Params>" },
    };

    for (const auto& [name, document] : documents)
    {
        SCOPED_TRACE (name);
        QELMAudioProcessor processor;
        // binaryEnvelope adds the magic and length header that setStateInformation expects.
        restore (processor, binaryEnvelope (document));
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("width")->load(), 0.8f);
        // Whatever case the root was loaded in, the state tree is named "Params".
        EXPECT_EQ (processor.apvts.state.getType().toString(), "Params");

        juce::MemoryBlock block;
        processor.getStateInformation (block);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "Params");
        EXPECT_FLOAT_EQ ((float) xml->getChildByAttribute ("id", "width")->getDoubleAttribute ("value"), 0.8f);
    }
}

TEST (PluginState, MissingChildKeepsValueAndChildWithoutValueTakesDefault)
{
    QELMAudioProcessor processor;
    // The baseline of 0.3, with booleans at 1, distinguishes values that were kept from values
    // that were reset.
    setEveryParameter (processor, 0.3f);

    restore (processor, binaryEnvelope (paramsDocument ("Params",
                                                  param ("stereoize", "0.9")
                                                      + "<PARAM id=\"width\"/>"
                                                      + param ("unknownParameter", "0.4"))));

    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("stereoize")->load(), 0.9f);
    // A child without a value gives the default of 0.5. Parameters with no child keep their
    // baseline, and the unknown id is ignored.
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("width")->load(), 0.5f);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("noiseMidAmt")->load(), 0.3f);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("bassMono")->load(), 1.0f);

    // A later save still names every parameter.
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);

    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        EXPECT_NE (xml->getChildByAttribute ("id", id), nullptr) << id;
    }
}

TEST (PluginState, DamagedDataLeavesParametersUnchanged)
{
    const auto good = paramsDocument ("Params", param ("width", "0.9"));
    const auto goodBlock = binaryEnvelope (good);

    juce::MemoryBlock wrongMagic (goodBlock);
    // Only the first magic byte is changed.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    // The cases cover data shorter than the header, a wrong magic, zero and negative length
    // fields, non-XML text, empty text, a wrong root, and a block cut in half, which loses the
    // XML's end.
    std::vector<std::pair<const char*, juce::MemoryBlock>> cases = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (goodBlock.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "length zero", binaryEnvelope (good, 0) },
        { "length negative", binaryEnvelope (good, -5) },
        { "not xml", binaryEnvelope ("this is not a document") },
        { "empty text", binaryEnvelope ("", 4) },
        { "another root", binaryEnvelope (paramsDocument ("Parameters", param ("width", "0.9"))) },
        { "truncated xml", juce::MemoryBlock (goodBlock.getData(), goodBlock.getSize() / 2) },
    };

    for (const auto& [name, block] : cases)
    {
        QELMAudioProcessor processor;
        setEveryParameter (processor, 0.3f);
        const auto before = valuesOf (processor);

        restore (processor, block);
        EXPECT_EQ (valuesOf (processor), before) << name;
    }

    QELMAudioProcessor processor;
    // A null pointer and a negative size are both ignored, so width stays at its default of 0.5.
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (goodBlock.getData(), -1);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("width")->load(), 0.5f);
}

TEST (PluginState, LengthFieldLargerThanTheDataUsesOnlyTheBytesPresent)
{
    QELMAudioProcessor processor;
    const auto text = paramsDocument ("Params", param ("width", "0.7"));
    // A length field of 1 << 30, far beyond the block, still loads from the bytes that are
    // present.
    restore (processor, binaryEnvelope (text, 1 << 30));
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("width")->load(), 0.7f);
}

TEST (PluginState, ValuesThatAreNotNumbersOrOutOfRangeEndWithinRange)
{
    // Stored text and the width it must give. NaN gives the default, infinities and out-of-range
    // values clamp, and "abc" or an empty value give 0, unlike a missing value, which gives the
    // default.
    const std::pair<const char*, float> cases[] = {
        { "nan", 0.5f }, { "-nan", 0.5f }, { "NaN", 0.5f }, { "inf", 1.0f }, { "-inf", 0.0f },
        { "1e999", 1.0f }, { "7", 1.0f }, { "-3", 0.0f }, { "abc", 0.0f }, { "", 0.0f },
    };

    for (const auto& [stored, expectedWidth] : cases)
    {
        QELMAudioProcessor processor;
        restore (processor, binaryEnvelope (paramsDocument ("Params", param ("width", stored) + param ("bassMono", stored))));

        const auto width = processor.apvts.getRawParameterValue ("width")->load();
        const auto bassMono = processor.apvts.getRawParameterValue ("bassMono")->load();

        EXPECT_EQ (width, expectedWidth) << stored;
        // bassMono must stay exactly 0 or 1 whatever text it was given.
        EXPECT_TRUE (bassMono == 0.0f || bassMono == 1.0f) << stored;

        for (auto* parameter : processor.getParameters())
        {
            const auto value = parameter->getValue();
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << stored;
        }
    }
}

TEST (PluginState, OnlyTheParametersOfADocumentAreKeptForLaterSaves)
{
    // Foreign attributes and children, a non-PARAM child naming a parameter, and a second child
    // for one parameter: the first PARAM child counts, the rest is dropped.
    const auto document = paramsDocument ("Params base64:junk=\"100000000.\" colour=\"red\"",
                                          "<PARAM id=\"width\" value=\"0.8\" extra=\"x\"><Inner a=\"1\"/></PARAM>"
                                          "<Other id=\"stereoize\" value=\"0.7\"/>"
                                          "<PARAM id=\"width\" value=\"0.1\"/>"
                                          "<param id=\"noiseMidAmt\" value=\"0.6\"/>"
                                          "<PARAM id=\"unknownParameter\" value=\"0.4\"/>"
                                          "plain text");

    QELMAudioProcessor processor;
    restore (processor, binaryEnvelope (document));

    // Width takes the first PARAM child's 0.8. The <Other> child leaves stereoize at 0, while the
    // lower-case <param> child is still read.
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("width")->load(), 0.8f);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("stereoize")->load(), 0.0f);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("noiseMidAmt")->load(), 0.6f);

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    // The size stays small, so the large base64 attribute of the loaded root is not carried into
    // the save.
    EXPECT_LT (block.getSize(), 2048u);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 0);
    EXPECT_EQ (xml->getNumChildElements(), processor.getParameters().size());

    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getNumChildElements(), 0);
        EXPECT_NE (processor.apvts.getParameter (child->getStringAttribute ("id")), nullptr);
    }
}

TEST (PluginState, TextsUpToTheSizeLimitLoad)
{
    QELMAudioProcessor processor;
    // A text of exactly defaultMaxBytes is accepted.
    restore (processor, binaryEnvelope (paddedTo (QN::XmlGuard::defaultMaxBytes)));
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("width")->load(), 0.9f);

    // The limit applies to the text getXmlFromBinary() would read, not to the bytes around it.
    auto block = binaryEnvelope (paramsDocument ("Params", param ("width", "0.7")));
    block.append (juce::String::repeatedString ("x", (int) QN::XmlGuard::defaultMaxBytes).toRawUTF8(), QN::XmlGuard::defaultMaxBytes);
    restore (processor, block);
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("width")->load(), 0.7f);
}

//==============================================================================
namespace
{
// One PARAM child for each of the fifteen ids, all with the same value text.
juce::String everyParameter (const juce::String& value)
{
    juce::String children;

    for (auto* id : { "bypassAll", "width", "widthAutoGain", "stereoize", "bassMono", "bypassNoiseMid",
                      "noiseMidAmt", "noiseMidRls", "noiseMidLowCut", "noiseMidHighCut", "bypassNoiseSide",
                      "noiseSideAmt", "noiseSideRls", "noiseSideLowCut", "noiseSideHighCut" })
        children << param (id, value);

    return children;
}

// A hostile document and whether loading it must leave every parameter as it was (changesNothing)
// or may change values but only within range.
struct HostileState
{
    const char* name;
    juce::String text;
    bool changesNothing; // else only its values are odd
};

// Lets GoogleTest print a case by its name.
std::ostream& operator<< (std::ostream& out, const HostileState& c) { return out << c.name; }

const HostileState hostileStates[] = {
    // juce::XmlDocument would never return from this one.
    { "instruction then text", "<Params><?x?>y" + param ("width", "0.9") + "</Params>", true },
    { "recursive entity", "<!DOCTYPE Params [<!ENTITY e \"&ee;\">]><Params>&e;</Params>", true },
    { "entity of nested elements behind closing tags in the doctype",
      "<!DOCTYPE Params [" + juce::String::repeatedString ("</a>", 200000) + " <!ENTITY e \""
          + juce::String::repeatedString ("<a>", 200000) + "\">]><Params>&e;" + param ("width", "0.9") + "</Params>", true },
    { "doctype naming a file", "<!DOCTYPE Params SYSTEM \"/dev/zero\"><Params>" + param ("width", "0.9") + "</Params>", true },
    { "undeclared entity", "<Params>" + param ("width", "0.9") + "&x;</Params>", true },
    { "deep nesting", "<Params>" + param ("width", "0.9") + juce::String::repeatedString ("<a>", 200000), true },
    { "deep nesting behind quoted closers",
      "<Params>" + param ("width", "0.9") + juce::String::repeatedString ("<a b=\"/>\">", 200000), true },
    { "closed deep nesting", "<Params>" + param ("width", "0.9") + juce::String::repeatedString ("<a>", 5000)
                                  + juce::String::repeatedString ("</a>", 5000) + "</Params>", true },
    // A "base64:" attribute is decoded to whatever size its text claims by juce::ValueTree::fromXml:
    // "-1." asks for the largest size there is, "100000000." for hundreds of megabytes.
    { "base64 attribute of negative size", "<Params base64:a=\"-1.\"/>", true },
    { "base64 attribute of huge size", "<Params base64:a=\"100000000.\"/>", true },
    // A child without a plain "value" sets its parameter to the default.
    { "base64 attribute on a child", paramsDocument ("Params", "<PARAM id=\"width\" base64:value=\"-1.\"/>"), false },
    // Beyond the size limit; juce::XmlDocument is slow on many distinct names.
    { "text beyond the size limit", paddedTo (QN::XmlGuard::defaultMaxBytes + 1), true },
    { "many distinct attribute names", distinctAttributes (100000), true },
    // juce::XmlDocument::readEntity reads 8 hex digits and carries on: these would come back as
    // U+D800 and U+0000.
    { "nine hex digits", paramsDocument ("Params", "<PARAM id=\"width\" value=\"0.9&#x0000D8000;\"/>"), true },
    { "nine hex digits naming zero", paramsDocument ("Params", "<PARAM id=\"width\" value=\"0.9&#x00000000F;\"/>"), true },
    { "values nan", paramsDocument ("Params", everyParameter ("nan")), false },
    { "values inf", paramsDocument ("Params", everyParameter ("inf")), false },
    { "values minus inf", paramsDocument ("Params", everyParameter ("-inf")), false },
    { "values beyond float", paramsDocument ("Params", everyParameter ("1e39")), false },
    { "values beyond double", paramsDocument ("Params", everyParameter ("-1e999")), false },
};

// Parameterised over hostileStates; each case gets a fresh processor.
class HostileStates : public testing::TestWithParam<HostileState> {};
} // namespace

TEST_P (HostileStates, AreAnsweredAndLeaveEveryParameterFiniteWithinRange)
{
    QELMAudioProcessor processor;
    // Same baseline as elsewhere, so a refused document can be seen to change nothing.
    setEveryParameter (processor, 0.3f);
    const auto before = valuesOf (processor);

    restore (processor, binaryEnvelope (GetParam().text));

    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        const auto raw = processor.apvts.getRawParameterValue (id)->load();
        // Every case, refused or not, must leave raw values within 0..1.
        EXPECT_TRUE (raw >= 0.0f && raw <= 1.0f) << id << " = " << raw;
    }

    // A refused document changes nothing at all.
    if (GetParam().changesNothing)
    {
        EXPECT_EQ (valuesOf (processor), before);
    }
}

INSTANTIATE_TEST_SUITE_P (Documents, HostileStates, testing::ValuesIn (hostileStates),
                          [] (const testing::TestParamInfo<HostileState>& testInfo)
                          {
                              // The test name keeps only lower-case letters and blanks, then turns
                              // blanks into underscores. For example, "base64 attribute of huge
                              // size" becomes "base_attribute_of_huge_size".
                              return juce::String (testInfo.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz ")
                                  .replaceCharacter (' ', '_').toStdString();
                          });

TEST (PluginState, FuzzedBlobsNeverCrashAndKeepValuesInRange)
{
    QELMAudioProcessor processor;
    juce::MemoryBlock good;
    processor.getStateInformation (good);

    // A fixed seed makes any failing round reproducible.
    juce::Random random (1234);

    for (int round = 0; round < 3000; ++round)
    {
        juce::MemoryBlock blob (good);
        auto* bytes = static_cast<juce::uint8*> (blob.getData());

        // round % 4 picks the kind of damage, so each kind gets 750 of the 3000 rounds.
        switch (round % 4)
        {
            case 0: // flip a few bytes anywhere, the header included
                for (int k = random.nextInt (8) + 1; --k >= 0;)
                    bytes[random.nextInt ((int) blob.getSize())] = (juce::uint8) random.nextInt (256);
                break;

            case 1: // truncate
                // nextInt (size) is at most size - 1, so at least the final zero byte is always
                // lost.
                blob.setSize ((size_t) random.nextInt ((int) good.getSize()));
                break;

            case 2: // random bytes behind a valid header
                // The eight header bytes are kept, so the length and magic still pass and the
                // parser sees random text.
                for (size_t k = 8; k < blob.getSize(); ++k)
                    bytes[k] = (juce::uint8) random.nextInt (256);
                break;

            default: // mangle the text of the values only
                // Each '.' has an even chance of being replaced by one of the eight characters of
                // the literal. The last byte is left alone.
                for (size_t k = 8; k + 1 < blob.getSize(); ++k)
                    if (bytes[k] == '.' && random.nextBool())
                        bytes[k] = (juce::uint8) "e-+nI9x\""[random.nextInt (8)];
                break;
        }

        restore (processor, blob);

        for (auto* parameter : processor.getParameters())
        {
            const auto value = parameter->getValue();
            // ASSERT stops at the first round that leaves a value out of range.
            ASSERT_TRUE (value >= 0.0f && value <= 1.0f) << "round " << round;
        }
    }
}

//==============================================================================
TEST (PluginState, EveryStateThePluginSavesLoadsBackToTheSameValues)
{
    // States the plug-in wrote after loading odd documents, and after random settings.
    std::vector<juce::String> sources;

    // The odd value texts include a tiny number, a value just above 0.5, and non-numbers.
    for (auto* value : { "nan", "inf", "-inf", "1e39", "-1e999", "1e-300", "0.50000000001", "abc", "7" })
        sources.push_back (paramsDocument ("Params", everyParameter (value)));

    juce::Random random (77);
    // This processor is used only to list the parameter ids.
    const QELMAudioProcessor layout;

    for (int round = 0; round < 50; ++round)
    {
        juce::String children;

        for (auto* parameter : layout.getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
            // Every fifth round writes the integers 0 or 1; the other rounds write doubles with 17
            // significant digits.
            children << param (id, round % 5 == 0 ? juce::String (random.nextInt (2)) : juce::String (random.nextDouble(), 17));
        }

        sources.push_back (paramsDocument ("Params", children));
    }

    for (const auto& source : sources)
    {
        QELMAudioProcessor first;
        // Both instances start from the same baseline before loading.
        setEveryParameter (first, 0.3f);
        restore (first, binaryEnvelope (source));

        juce::MemoryBlock saved;
        first.getStateInformation (saved);

        QELMAudioProcessor second;
        setEveryParameter (second, 0.3f);
        restore (second, saved);
        // Loading what the first instance saved must reproduce its values exactly.
        EXPECT_EQ (valuesOf (second), valuesOf (first)) << source;

        juce::MemoryBlock savedAgain;
        second.getStateInformation (savedAgain);
        // Saving again must produce a byte-identical block, so repeated load and save cycles are
        // stable.
        EXPECT_EQ (savedAgain, saved) << source;
    }
}
