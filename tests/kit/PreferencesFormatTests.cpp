/*
 * Tests how preferences files are read, saved and written. parse takes raw bytes and a list of
 * keys to keep, and reports the entries it took and whether the file was intact. Each test builds
 * a file, either as text or in the framework's binary form, and parses it directly. It then opens
 * the file through a store from makeStore, saves with saveNow, and parses the saved file again.
 * The fixture's userFile and its directory are shared by every case, so each case deletes the
 * directory before writing its own file.
 */
#include "PreferencesTestSupport.h"

using namespace preferences_test;

namespace
{
// The keys passed as keysKept, which parse keeps even past its entry limit.
const juce::StringArray ownKeys { "width", "theme" };

// Hands parse the string's UTF-8 bytes and their byte count, not its character count.
QN::PreferencesFileFormat::Contents parseKeeping (const juce::String& text, const juce::StringArray& keysKept)
{
    return QN::PreferencesFileFormat::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), keysKept);
}

// Hands parse raw bytes as they are, so binary files and invalid UTF-8 reach it unchanged.
QN::PreferencesFileFormat::Contents parseKeeping (const std::string& bytes, const juce::StringArray& keysKept)
{
    return QN::PreferencesFileFormat::parse (bytes.data(), bytes.size(), keysKept);
}

/** The framework's binary form, plain or packed: a count, then zero-terminated keys and values. */
std::string binaryFile (bool packed, const std::vector<std::pair<std::string, std::string>>& entries)
{
    juce::MemoryOutputStream plain;
    plain.writeInt ((int) entries.size());

    for (const auto& [key, value] : entries)
        for (const auto* text : { &key, &value })
            plain.write (text->c_str(), text->size() + 1);

    juce::MemoryOutputStream file;

    if (packed)
    {
        file.writeInt ((int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'));
        // The compressor sits inside this block because its destructor flushes the compressed
        // bytes into file before the file's data is copied out below.
        juce::GZIPCompressorOutputStream zip (file, 9);
        zip.write (plain.getData(), plain.getDataSize());
    }
    else
    {
        file.writeInt ((int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P'));
        file.write (plain.getData(), plain.getDataSize());
    }

    // The pointer-and-length constructor keeps the embedded zero bytes that end each key and
    // value.
    return { static_cast<const char*> (file.getData()), file.getDataSize() };
}
} // namespace

//==============================================================================
TEST_F (Preferences, TheOwnersKeysAreKeptBehindAnyNumberOfOtherEntries)
{
    juce::String foreign;

    // Three hundred foreign entries placed ahead of the owner's keys push those keys past
    // maxEntries, so they survive only because they are in keysKept.
    for (int i = 0; i < 300; ++i)
        foreign << valueEntry ("key" + juce::String (i), juce::String (i));

    const auto own = valueEntry ("width", "480") + valueEntry ("theme", "3");

    struct Case
    {
        const char* what;
        juce::String text;
    };

    // dropLastCharacters (14) removes the file's end. The third case also leaves an entry opened
    // with no close ahead of every other entry.
    const Case cases[] = {
        { "a whole file", entries (foreign + own) },
        { "a file cut short", entries (foreign + own).dropLastCharacters (14) },
        { "a file cut short inside an entry before all others", entries ("<VALUE name=\"open\">" + foreign + own).dropLastCharacters (14) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The other entries past the limit are still dropped, and the file is damaged.
        const auto read = parseKeeping (c.text, ownKeys);
        EXPECT_FALSE (read.intact);
        // The result is held to exactly maxEntries even with the owner's keys in it, and the
        // earliest foreign entry, key0, is still there.
        EXPECT_EQ (read.entries.size(), QN::PreferencesFileFormat::maxEntries);
        EXPECT_EQ (read.entries["width"], "480");
        EXPECT_EQ (read.entries["theme"], "3");
        EXPECT_EQ (read.entries["key0"], "0");

        // Clearing the directory keeps the previous case's damaged copy from counting here.
        userFile.getParentDirectory().deleteRecursively();
        writeFile (userFile, c.text);

        {
            // The store lives only in this block, so it is gone before the saved file is read
            // back.
            auto store = makeStore ({ ownKeys, {} });
            EXPECT_EQ (store->getUserSettings()->getIntValue ("width", 400), 480);
            EXPECT_EQ (store->getUserSettings()->getIntValue ("theme", 1), 3);

            // The save reads the file again before it writes the change in.
            store->getUserSettings()->setValue ("theme", 4);
            EXPECT_TRUE (saveNow (*store));
        }

        const auto saved = parseKeeping (bytesOf (userFile), ownKeys);
        EXPECT_TRUE (saved.intact);
        EXPECT_EQ (saved.entries["width"], "480");
        EXPECT_EQ (saved.entries["theme"], "4");
        // Besides the saved file, the damaged original is expected once, under its own name.
        EXPECT_EQ (filesIn (userFile.getParentDirectory()), savedFiles ({ "QELM.preferences.damaged" }));
    }
}

TEST_F (Preferences, BinaryTextThatIsNotUtf8IsDroppedOnceAndNeverWritten)
{
    // A lone surrogate, and a code point past the last one, each as UTF-8 would spell it.
    const std::string surrogate = "\xed\xa0\x80", pastTheLast = "\xf4\x90\x80\x80";

    for (const auto packed : { false, true })
    {
        SCOPED_TRACE (packed ? "packed" : "plain");
        // Two values and one key are not valid UTF-8, so width is the only entry a reader can
        // take.
        const auto original = binaryFile (packed, { { "width", "480" },
                                                    { "surrogate", "a" + surrogate },
                                                    { "pastTheLast", pastTheLast + "b" },
                                                    { "key" + surrogate, "1" } });
        userFile.getParentDirectory().deleteRecursively();
        writeBytes (userFile, original);

        const auto read = parseKeeping (bytesOf (userFile), {});
        EXPECT_FALSE (read.intact);
        EXPECT_EQ (read.entries.size(), 1);

        // Saved together with the theme, the refused values would be written again by every save.
        auto store = makeStore ({ ownKeys, { { "theme", "surrogate", "pastTheLast" } } });
        EXPECT_EQ (store->getUserSettings()->getIntValue ("width", 400), 480);
        // Only width is loaded; none of the refused entries reach the store.
        EXPECT_EQ (store->getUserSettings()->getAllProperties().size(), 1);

        // Four saves in a row; a second damaged copy, or refused values coming back, would show in
        // the checks below.
        for (int theme = 1; theme <= 4; ++theme)
        {
            store->getUserSettings()->setValue ("theme", theme);
            EXPECT_TRUE (saveNow (*store));
        }

        // Only the first save found the file damaged.
        EXPECT_EQ (filesIn (userFile.getParentDirectory()), savedFiles ({ "QELM.preferences.damaged" }));
        // The damaged copy holds the original bytes unchanged.
        EXPECT_EQ (bytesOf (userFile.getSiblingFile ("QELM.preferences.damaged")), original);

        const auto saved = parseKeeping (bytesOf (userFile), {});
        EXPECT_TRUE (saved.intact);
        EXPECT_EQ (saved.entries["width"], "480");
        EXPECT_EQ (saved.entries["theme"], "4");
    }
}

TEST_F (Preferences, EntriesAreWrittenAsTheReaderTakesThemOrNotAtAll)
{
    // juce::String holds these as given; the framework writes them as references to no character.
    const auto surrogate = juce::String::charToString ((juce::juce_wchar) 0xd800);
    // 0x110000 is one past the last Unicode code point, 0x10FFFF.
    const auto pastTheLast = juce::String::charToString ((juce::juce_wchar) 0x110000);

    struct Case
    {
        const char* what;
        juce::String key, value;
        juce::String readBack; // empty where the entry is left out
    };

    // The last case keeps its entry, but its XML value comes back in the framework's spelling,
    // with one space and double quotes, and not as given.
    const Case cases[] = {
        { "a lone surrogate in a value", "note", "a" + surrogate + "b", {} },
        { "a lone surrogate in a key", "note" + surrogate, "1", {} },
        { "a code point past the last in a value", "note", pastTheLast, {} },
        { "a lone surrogate inside a value that is XML", "layout", "<a>" + surrogate + "</a>", {} },
        { "a value that is XML, spelt otherwise than the framework spells it", "layout", "<a  b='1'/>", "<a b=\"1\"/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::StringPairArray values;
        values.set ("width", "480");
        values.set (c.key, c.value);

        const auto written = QN::PreferencesFileFormat::write (values, ownKeys);
        // write reports the entries as the reader would take them back, so a refused entry leaves
        // width alone.
        EXPECT_EQ (written.entries.size(), c.readBack.isEmpty() ? 1 : 2);
        EXPECT_EQ (written.entries["width"], "480");
        // operator[] gives an empty string for a missing key, so an empty readBack also checks
        // that the entry is absent.
        EXPECT_EQ (written.entries[c.key], c.readBack);

        const auto back = parseKeeping (written.text, ownKeys);
        EXPECT_TRUE (back.intact);
        // Parsing the written text must give back exactly the entries write reported, with the
        // file intact.
        EXPECT_EQ (back.entries, written.entries);
    }
}
