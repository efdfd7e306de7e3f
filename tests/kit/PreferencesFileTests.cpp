#include "PreferencesTestSupport.h"

namespace
{
QN::PreferencesFileFormat::Contents parse (const juce::String& text)
{
    return QN::PreferencesFileFormat::parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String valueEntry (const juce::String& key, const juce::String& value)
{
    return "<VALUE name=\"" + key + "\" val=\"" + value + "\"/>";
}
} // namespace

//==============================================================================
TEST_F (Preferences, EntriesBeyondTheLimitsAreDroppedAndMarkTheFileDamaged)
{
    using Status = QN::PreferencesFileFormat::Contents::Status;
    constexpr auto maxEntries = QN::PreferencesFileFormat::maxEntries;

    juce::String many;

    for (int i = 0; i <= maxEntries; ++i)
        many << valueEntry ("key" + juce::String (i), juce::String (i));

    const auto tooMany = parse (entries (many));
    EXPECT_EQ (tooMany.status, Status::damaged);
    EXPECT_EQ (tooMany.entries.size(), maxEntries);
    EXPECT_EQ (tooMany.entries["key0"], "0");
    EXPECT_EQ (tooMany.entries[juce::String ("key") + juce::String (maxEntries - 1)], juce::String (maxEntries - 1));

    // A key written again and again is one entry, in any case, and its last value counts.
    const auto repeated = parse (entries (juce::String::repeatedString (valueEntry ("Theme", "3"), 30000) + valueEntry ("THEME", "4")));
    EXPECT_EQ (repeated.status, Status::intact);
    ASSERT_EQ (repeated.entries.size(), 1);
    EXPECT_EQ (repeated.entries.getAllKeys()[0], "Theme");
    EXPECT_EQ (repeated.entries["theme"], "4");

    const auto longKey = parse (entries (valueEntry (juce::String::repeatedString ("k", QN::PreferencesFileFormat::maxKeyLength + 1), "1")
                                         + valueEntry ("fps", "3")));
    EXPECT_EQ (longKey.status, Status::damaged);
    EXPECT_EQ (longKey.entries.size(), 1);
    EXPECT_EQ (longKey.entries["fps"], "3");
}

TEST_F (Preferences, ValuesThatAreXmlAreStoredAsElementsWhileTheFileStaysReadable)
{
    juce::StringPairArray values;
    values.set ("shallow", "<a b=\"1\"><c/></a>");
    values.set ("deep", juce::String::repeatedString ("<a>", 31) + juce::String::repeatedString ("</a>", 31));
    values.set ("hostile", "<a><?x?>y</a>");

    const auto text = QN::PreferencesFileFormat::toText (values);
    EXPECT_TRUE (QN::XmlGuard::accepts (text));

    const auto back = parse (text);
    EXPECT_EQ (back.status, QN::PreferencesFileFormat::Contents::Status::intact);
    EXPECT_EQ (back.entries, values);

    // Only the value that the guard passes and that fits below its depth limit became an element.
    const auto doc = juce::parseXML (text);
    ASSERT_NE (doc, nullptr);

    for (auto* e : doc->getChildIterator())
        EXPECT_EQ (e->getNumChildElements(), e->getStringAttribute ("name") == "shallow" ? 1 : 0) << e->getStringAttribute ("name");
}

TEST_F (Preferences, TheFrameworksBinaryFormsAreStillRead)
{
    for (const auto format : { juce::PropertiesFile::storeAsBinary, juce::PropertiesFile::storeAsCompressedBinary })
    {
        SCOPED_TRACE ((int) format);
        userFile.getParentDirectory().deleteRecursively();

        {
            auto options = QN::PreferencesManager::makeOptions ("QELM");
            options.storageFormat = format;
            juce::PropertiesFile written (userFile, options);
            written.setValue ("theme", 4);
            written.setValue ("custom_theme_text", "ff102030");
            ASSERT_TRUE (written.save());
        }

        auto store = makeStore();
        EXPECT_EQ (store->getUserSettings()->getIntValue ("theme", 1), 4);
        store->getUserSettings()->setValue ("fps", 1);

        // Rewritten in the store's own form, with nothing kept aside.
        const auto saved = readBack (userFile);
        EXPECT_EQ (saved["theme"], "4");
        EXPECT_EQ (saved["custom_theme_text"], "ff102030");
        EXPECT_EQ (saved["fps"], "1");
        EXPECT_EQ (userFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
    }
}

TEST_F (Preferences, PackedFileThatUnpacksPastTheLimitIsDamaged)
{
    juce::MemoryOutputStream file;
    file.writeInt ((int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'));

    {
        juce::GZIPCompressorOutputStream packed (file, 9);
        packed.writeInt (3);
        packed.writeString ("theme");
        packed.writeString ("4");
        packed.writeString ("huge");

        packed.writeRepeatedByte ('x', 2 * QN::PreferencesFileFormat::maxFileBytes);
    }

    ASSERT_TRUE (userFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (userFile.replaceWithData (file.getData(), file.getDataSize()));

    auto store = makeStore();
    EXPECT_EQ (store->getUserSettings()->getIntValue ("theme", 1), 4);
    EXPECT_FALSE (store->getUserSettings()->containsKey ("huge"));

    store->getUserSettings()->setValue ("fps", 1);
    EXPECT_EQ (readBack (userFile).size(), 2);
    EXPECT_EQ (userFile.getSiblingFile ("QELM.preferences.damaged").getSize(), (juce::int64) file.getDataSize());
}
