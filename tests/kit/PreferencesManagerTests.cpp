/*
 * Tests the preferences store's everyday behaviour. This covers where its default files lie and
 * how a user file is read over an all-users fallback. It also covers when the store writes and
 * when it leaves the file alone, what it salvages from damaged files, and how a failed save keeps
 * values pending. Each test lays out files under the fixture's folders, opens stores with
 * makeStore or by name, changes values, and reads the bytes back with the shared helpers.
 * needsToBeSaved tells whether values are still waiting, and saveIfNeeded returns true when
 * nothing is pending.
 */
#include <gtest/gtest.h>

#include "PreferencesTestSupport.h"

#include <pwd.h>

using namespace preferences_test;

namespace
{
struct Default
{
    const char* key;
    const char* value;
};

// Every key the program reads, with the default its reader passes.
const Default defaults[] = {
    { "width", "400" },
    { "theme", "1" },
    { "fps", "2" },
    { "custom_theme_background", "ff000000" },
    { "custom_theme_text", "ffFFFFFF" },
    { "custom_theme_dimmed", "ff474747" },
    { "custom_theme_accent", "ff999999" },
};

} // namespace

//==============================================================================
#if JUCE_LINUX
TEST_F (Preferences, LinuxFilesFollowTheHomeFolderAndXdgLocations)
{
    // Built from a name alone, the store takes its paths from the default locations.
    QN::PreferencesManager store ("QELM");

    EXPECT_EQ (store.getFiles().user, pathOf (home.getPreferencesFile()));
    // The all-users file is a fixed system path, apart from the home folder.
    EXPECT_EQ (store.getFiles().allUsers, "/etc/xdg/Quarnel/QELM.preferences");

    store.getUserSettings()->setValue ("width", 512);
    EXPECT_TRUE (saveNow (store));
    EXPECT_EQ (readBack (home.getPreferencesFile())["width"], "512");
}
#endif

TEST_F (Preferences, AHomeThatIsNoAbsolutePathIsTheAccountsHome)
{
    const auto* account = ::getpwuid (::getuid());
    ASSERT_NE (account, nullptr);
    // Copied into a string at once, since getpwuid returns a record that later calls may
    // overwrite.
    const auto expected = std::string (account->pw_dir) + "/.config/Quarnel/QELM.preferences";

    for (const auto* value : homesThatAreNoAbsolutePath)
    {
        SCOPED_TRACE (value);
        // Each of these HOME values is passed over in favour of the account's home from the
        // password database.
        const ScopedHomeValue homeValue (value);
        EXPECT_EQ (QN::PreferencesManager::defaultFiles ("QELM").user, expected);
    }

    ASSERT_EQ (::unsetenv ("HOME"), 0); // the fixture's home comes back as it ends
    // An unset HOME falls back the same way.
    EXPECT_EQ (QN::PreferencesManager::defaultFiles ("QELM").user, expected);
}

TEST_F (Preferences, AStoreWithoutAUserFileKeepsItsChoicesInMemoryAndSaysSo)
{
    // An empty user path: there is nowhere to save to, only the all-users file to read.
    QN::PreferencesManager store (QN::PreferencesManager::Files { {}, pathOf (allUsersFile) });
    // With nothing pending, saveIfNeeded succeeds even without a file.
    EXPECT_TRUE (store.saveIfNeeded());

    store.getUserSettings()->setValue ("width", 512);
    // Once a value is set, saving fails and the value stays pending, yet it still reads back from
    // memory.
    EXPECT_FALSE (store.saveIfNeeded());
    EXPECT_TRUE (store.needsToBeSaved());
    EXPECT_EQ (store.getUserSettings()->getIntValue ("width", 400), 512);
}

TEST_F (Preferences, AHomeFolderNamedInLatin1IsReadAndWritten)
{
    // "Jos\xe9" as an older system names it: the byte is no UTF-8.
    const auto homeFolder = pathOf (root) + "/Jos\xe9";
    const auto folder = homeFolder + "/.config/Quarnel";
    const auto file = folder + "/QELM.preferences";
    ASSERT_TRUE (std::filesystem::create_directories (folder));
    writeBytesAt (file, entries (valueEntry ("width", "480")).toStdString());
    ASSERT_EQ (::setenv ("HOME", homeFolder.c_str(), 1), 0);

    {
        QN::PreferencesManager store ("QELM");
        // The path keeps the home folder's bytes as they are, with no conversion to or from UTF-8.
        EXPECT_EQ (store.getFiles().user, file);
        EXPECT_EQ (store.getUserSettings()->getIntValue ("width", 400), 480);
        store.getUserSettings()->setValue ("theme", 5);
        EXPECT_TRUE (saveNow (store));
    }

    const auto saved = bytesAt (file);
    // The bytes read at that exact path are parsed directly.
    const auto back = QN::PreferencesFileFormat::parse (saved.data(), saved.size());
    EXPECT_TRUE (back.intact);
    EXPECT_EQ (back.entries["width"], "480");
    EXPECT_EQ (back.entries["theme"], "5");
    // One entry in the folder: the save left nothing beside the file.
    EXPECT_EQ (std::distance (std::filesystem::directory_iterator (folder), {}), 1);
}

TEST_F (Preferences, FirstStartReadsDefaultsAndCreatesFolderAtFirstWrite)
{
    auto store = makeStore();
    auto* settings = store->getUserSettings();
    ASSERT_NE (settings, nullptr);

    // Each key gives back the reader's default, and 42 when 42 is passed, so no key is present
    // before anything is set.
    for (const auto& d : defaults)
    {
        EXPECT_EQ (settings->getValue (d.key, d.value), d.value) << d.key;
        EXPECT_EQ (settings->getIntValue (d.key, 42), 42) << d.key;
    }

    // Reading alone creates neither the user folder nor the all-users file.
    EXPECT_FALSE (userFile.getParentDirectory().exists());
    EXPECT_FALSE (allUsersFile.exists());

    // Saved at once: the file holds the value while the store is still alive.
    settings->setValue ("width", 400);
    // width is set to its default value yet still written, since the key was absent. The file then
    // holds just that one entry.
    EXPECT_TRUE (saveNow (*store));
    ASSERT_TRUE (userFile.existsAsFile());
    EXPECT_EQ (readBack (userFile)["width"], "400");
    EXPECT_EQ (readBack (userFile).size(), 1);
    // Nothing is pending after the save, so saveIfNeeded succeeds without writing.
    EXPECT_TRUE (store->saveIfNeeded());
    EXPECT_FALSE (allUsersFile.exists());

    store->getUserSettings()->setValue ("custom_theme_dimmed", "ff474747");
    // The colour set just before is still pending and is written as the store is destroyed.
    store.reset();

    auto reopened = makeStore();
    EXPECT_EQ (reopened->getUserSettings()->getIntValue ("width", 0), 400);
    // The stored text parses back to the same colour.
    EXPECT_EQ (juce::Colour::fromString (reopened->getUserSettings()->getValue ("custom_theme_dimmed", {})),
               juce::Colour (0xff474747));
}

TEST_F (Preferences, KeyNamesIgnoreCase)
{
    // The file spells the key in capitals; lookups in any case find it.
    writeFile (userFile, entries ("<VALUE name=\"THEME\" val=\"5\"/>\n"));

    auto store = makeStore();
    auto* settings = store->getUserSettings();
    EXPECT_EQ (settings->getIntValue ("theme", 1), 5);
    EXPECT_EQ (settings->getIntValue ("Theme", 1), 5);

    settings->setValue ("theme", 6);
    EXPECT_TRUE (saveNow (*store));
    const auto saved = readBack (userFile);
    // Setting theme replaced the THEME entry instead of adding a second one.
    EXPECT_EQ (saved.size(), 1);
    EXPECT_EQ (saved.getValue ("theme", {}), "6");
}

TEST_F (Preferences, AllUsersFileIsReadButNeverWritten)
{
    const auto common = entries ("<VALUE name=\"fps\" val=\"3\"/>\n<VALUE name=\"theme\" val=\"9\"/>\n");
    const auto user = entries ("<VALUE name=\"theme\" val=\"4\"/>\n");
    writeFile (allUsersFile, common);
    writeFile (userFile, user);

    {
        auto store = makeStore();
        auto* settings = store->getUserSettings();
        EXPECT_EQ (settings->getIntValue ("fps", 2), 3);
        EXPECT_EQ (settings->getIntValue ("theme", 1), 4); // the user file comes first
        // Saving with nothing changed leaves the user file byte for byte as written.
        EXPECT_TRUE (saveNow (*store));
    }

    EXPECT_EQ (userFile.loadFileAsString(), user);

    {
        auto store = makeStore();
        auto* settings = store->getUserSettings();
        settings->setValue ("fps", 1);

        // Even a value set on the fallback itself stays out of the all-users file.
        if (auto* fallback = settings->getFallbackPropertySet())
            fallback->setValue ("theme", 2);

        EXPECT_TRUE (saveNow (*store));
    }

    // Byte for byte unchanged, even after a value was set on the fallback set the file was read
    // into.
    EXPECT_EQ (allUsersFile.loadFileAsString(), common);
    EXPECT_EQ (readBack (userFile)["fps"], "1");
}

TEST_F (Preferences, SettingTheStoredValueWritesNothing)
{
    auto store = makeStore();
    auto* settings = store->getUserSettings();
    settings->setValue ("theme", 4);
    settings->setValue ("custom_theme_accent", "ff999999");
    ASSERT_TRUE (saveNow (*store));
    // The file is deleted, so any later write would show up as its return.
    ASSERT_TRUE (userFile.deleteFile());

    settings->setValue ("theme", 4);
    // Names match in any case, and the string 4 equals the stored number 4, so none of these sets
    // counts as a change.
    settings->setValue ("THEME", "4");
    settings->setValue ("custom_theme_accent", "ff999999");
    EXPECT_FALSE (store->needsToBeSaved());
    EXPECT_TRUE (store->saveIfNeeded());
    store.reset();

    // With no change pending, closing the store does not bring the file back.
    EXPECT_FALSE (userFile.exists());
}

//==============================================================================
TEST_F (Preferences, DamagedFilesKeepWhatTheyHoldAndAreKeptAside)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<std::pair<const char*, const char*>> survivors;
    };

    const auto text = [] (const juce::String& s) { return s.toStdString(); };

    // Each '#' becomes an e with an acute accent as Latin-1 writes it, a byte that UTF-8 never has alone.
    const auto latin1 = [] (const juce::String& s)
    {
        auto bytes = s.toStdString();
        std::replace (bytes.begin(), bytes.end(), '#', '\xe9');
        return bytes;
    };
    // A well-formed file with three entries that the truncation cases cut short. "truncated" ends
    // ten characters into the name custom_theme_text, so that entry is lost while width and theme
    // stay. "cut inside a tag" ends just before theme's value, so only width stays.
    const auto whole = entries ("  <VALUE name=\"width\" val=\"555\"/>\n  <VALUE name=\"theme\" val=\"7\"/>\n"
                                "  <VALUE name=\"custom_theme_text\" val=\"ff102030\"/>\n");
    const juce::String width ("<VALUE name=\"width\" val=\"555\"/>");
    const juce::String theme ("<VALUE name=\"theme\" val=\"7\"/>");
    // The limit as an int, for repeatedString; the oversize case builds a value twice that long.
    const auto maxBytes = (int) QN::PreferencesFileFormat::maxFileBytes;

    // Each case gives the bytes on disk and the entries that must still read; the saved file must
    // hold exactly these plus fps. Cases ending in a stray < are otherwise well-formed, and that
    // byte makes the file damaged, so salvage decides what counts. Here entries inside a comment,
    // a CDATA section or an unclosed VALUE are not read, a VALUE holding markup keeps it as its
    // text, and whatever follows the oversize value is lost.
    const Case cases[] = {
        { "not XML", "width=555\ntheme=7\n", {} },
        { "binary noise", std::string ("\x01\x7f\x13\xc3\xa9\x02 <<>>", 10), {} },
        { "truncated", text (whole.substring (0, whole.indexOf ("custom_theme_text") + 10)), { { "width", "555" }, { "theme", "7" } } },
        { "cut inside a tag", text (whole.substring (0, whole.indexOf ("val=\"7"))), { { "width", "555" } } },
        { "other root", "<SETTINGS><VALUE name=\"width\" val=\"555\"/></SETTINGS>", { { "width", "555" } } },
        { "unclosed root", "<PROPERTIES><VALUE name=\"theme\" val=\"7\"/><VALUE name=\"fps\" val=\"1\">", { { "theme", "7" } } },
        { "a block of zero bytes", text ("<PROPERTIES>" + width) + std::string (64, '\0') + text (theme + "</PROPERTIES>"),
          { { "width", "555" }, { "theme", "7" } } },
        { "Latin-1 bytes", latin1 (entries (width + "<VALUE name=\"custom_theme_text\" val=\"caf#\"/>" + theme)),
          { { "width", "555" }, { "theme", "7" } } },
        { "raw > in a value", text (entries (width + "<VALUE name=\"theme\" val=\"7>8\"/>") + "<"),
          { { "width", "555" }, { "theme", "7>8" } } },
        { "VALUE inside a value", text (entries (theme + "<VALUE name=\"x\"><VALUE name=\"theme\" val=\"9\"/></VALUE>" + width) + "<"),
          { { "theme", "7" }, { "x", "<VALUE name=\"theme\" val=\"9\"/>" }, { "width", "555" } } },
        { "VALUE inside a value cut off", text ("<PROPERTIES>" + theme + width + "<VALUE name=\"x\"><PROPERTIES><VALUE name=\"theme\" val=\"9\"/>"),
          { { "theme", "7" }, { "width", "555" } } },

        // Texts that hang or crash the framework's reader, or that a careless salvage reads in
        // quadratic time or parses as one deep span.
        { "instruction then text", text (entries (width + "<?x?>y" + theme)), { { "width", "555" }, { "theme", "7" } } },
        { "very deep", text ("<PROPERTIES>" + width + juce::String::repeatedString ("<a>", 200000)), { { "width", "555" } } },
        { "entity naming an undefined one", text ("<!DOCTYPE PROPERTIES [<!ENTITY e \"&undefined;\">]>"
                                                  + entries ("<VALUE name=\"theme\" val=\"&e;\"/>" + width)),
          { { "width", "555" } } },
        { "unclosed values", text (entries (width + juce::String::repeatedString ("<VALUE name=\"fps\" val=\"1\">", 2000) + theme)),
          { { "width", "555" }, { "theme", "7" } } },

        // Each VALUE holds the next, so the innermost one lies inside a value.
        { "unclosed values closed at the end", text ("<PROPERTIES>" + width + juce::String::repeatedString ("<VALUE name=\"theme\" val=\"7\">", 1500)
                                                         + juce::String::repeatedString ("</VALUE>", 1500)),
          { { "width", "555" } } },
        { "deep value", text (entries (width + "<VALUE name=\"theme\">" + juce::String::repeatedString ("<a>", 8000)
                                       + juce::String::repeatedString ("</a>", 8000) + "</VALUE>")),
          { { "width", "555" } } },
        { "undeclared entity", text (entries (width + "<VALUE name=\"theme\" val=\"&e;\"/>")), { { "width", "555" } } },
        { "doctype", text ("<!DOCTYPE PROPERTIES SYSTEM \"/etc/passwd\">" + entries (width + theme)), { { "width", "555" }, { "theme", "7" } } },
        { "stray quote", text (entries (width + "<VALUE \">" + juce::String::repeatedString ("<b>", 100) + "\">" + theme)),
          { { "width", "555" }, { "theme", "7" } } },
        { "commented entry", text (entries (width + "<!-- " + theme + " -->") + "<"), { { "width", "555" } } },
        { "entries in a CDATA section", text (entries (width + "<a><![CDATA[</VALUE><VALUE name=\"width\" val=\"1\"/>]]></a>") + "<"),
          { { "width", "555" } } },
        { "entries in a CDATA section of a value",
          text (entries (width + "<VALUE name=\"x\"><![CDATA[</VALUE><VALUE name=\"width\" val=\"1\"/>]]></VALUE>") + "<"),
          { { "width", "555" }, { "x", "&lt;/VALUE&gt;&lt;VALUE name=&quot;width&quot; val=&quot;1&quot;/&gt;" } } },
        { "past the size limit", text (entries (width + "<VALUE name=\"x\" val=\"" + juce::String::repeatedString ("x", 2 * maxBytes) + "\"/>" + theme)),
          { { "width", "555" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty folder, so a .damaged copy from an earlier case cannot
        // count.
        userFile.getParentDirectory().deleteRecursively();
        writeBytes (userFile, c.bytes);

        // Two windows open over the damaged file.
        auto store = makeStore();
        auto other = makeStore();
        auto* settings = store->getUserSettings();

        for (const auto& [key, value] : c.survivors)
        {
            // Both stores read the same survivors; a missing key reads as the marker default,
            // missing.
            EXPECT_EQ (settings->getValue (key, "missing"), juce::String::fromUTF8 (value)) << key;
            EXPECT_EQ (other->getUserSettings()->getValue (key, "missing"), juce::String::fromUTF8 (value)) << key;
        }

        // Reading alone leaves the file as it is.
        EXPECT_TRUE (store->saveIfNeeded());
        EXPECT_EQ (bytesOf (userFile), c.bytes);

        settings->setValue ("fps", 3);
        // The first real save rewrites the file from the survivors plus fps.
        EXPECT_TRUE (saveNow (*store));

        const auto saved = readBack (userFile);
        EXPECT_EQ (saved["fps"], "3");
        // Exactly one more than the survivors, so no damaged fragment turned into an entry.
        EXPECT_EQ (saved.size(), (int) c.survivors.size() + 1);

        for (const auto& [key, value] : c.survivors)
            EXPECT_EQ (saved[key], juce::String::fromUTF8 (value)) << key;

        // The original bytes are kept under the .damaged suffix beside the file.
        EXPECT_EQ (bytesOf (userFile.getSiblingFile ("QELM.preferences.damaged")), c.bytes);

        // Only the first overwrite keeps a copy, in this store or in the other one.
        settings->setValue ("fps", 1);
        other->getUserSettings()->setValue ("custom_theme_accent", "ff123456");
        EXPECT_TRUE (saveNow (*store));
        // The other store also read the damaged file. Its save neither makes a second copy nor
        // brings back a stale fps.
        EXPECT_TRUE (saveNow (*other));
        EXPECT_EQ (filesIn (userFile.getParentDirectory()), savedFiles ({ "QELM.preferences.damaged" }));
        EXPECT_EQ (readBack (userFile)["fps"], "1");
    }
}

TEST_F (Preferences, EmptyFileReadsDefaultsWithoutBackup)
{
    // A zero-length file counts as no settings rather than as damage, so saving makes no .damaged
    // copy.
    ASSERT_TRUE (userFile.create());

    auto store = makeStore();
    EXPECT_EQ (store->getUserSettings()->getIntValue ("width", 400), 400);
    store->getUserSettings()->setValue ("width", 420);
    EXPECT_TRUE (saveNow (*store));

    EXPECT_EQ (readBack (userFile)["width"], "420");
    EXPECT_EQ (filesIn (userFile.getParentDirectory()), savedFiles());
}

TEST_F (Preferences, OddValuesReadWithoutHarmAndOtherKeysSurvive)
{
    writeFile (userFile, entries ("<VALUE name=\"width\" val=\"wide\"/>\n"
                                  "<VALUE name=\"theme\" val=\"99999999999999999999999\"/>\n"
                                  "<VALUE name=\"fps\" val=\"-2147483649\"/>\n"
                                  "<VALUE name=\"custom_theme_background\" val=\"not a colour\"/>\n"
                                  "<VALUE name=\"custom_theme_text\" val=\"\"/>\n"
                                  "<VALUE name=\"custom_theme_accent\" val=\"ff123456\"/>\n"
                                  "<VALUE val=\"nameless\"/>\n"));

    auto store = makeStore();
    auto* settings = store->getUserSettings();
    // A value that is not a number reads as 0, not as the default, because the key is present.
    EXPECT_EQ (settings->getIntValue ("width", 400), 0);
    (void) settings->getIntValue ("theme", 1); // any number: its reader limits it
    (void) settings->getIntValue ("fps", 2);
    (void) juce::Colour::fromString (settings->getValue ("custom_theme_background", "ff000000"));
    // An empty value is still a present value, so the default is not used.
    EXPECT_EQ (settings->getValue ("custom_theme_text", "ffFFFFFF"), "");

    settings->setValue ("width", 400);
    EXPECT_TRUE (saveNow (*store));

    const auto saved = readBack (userFile);
    EXPECT_EQ (saved["width"], "400");
    // Values the program did not change are written back as they were, however odd.
    EXPECT_EQ (saved["theme"], "99999999999999999999999");
    EXPECT_EQ (saved["fps"], "-2147483649");
    EXPECT_EQ (saved["custom_theme_background"], "not a colour");
    EXPECT_EQ (saved["custom_theme_accent"], "ff123456");
    // The file was well-formed, so odd values alone make no .damaged copy.
    EXPECT_FALSE (userFile.getSiblingFile ("QELM.preferences.damaged").exists());
}

//==============================================================================
TEST_F (Preferences, FailedSaveKeepsValueAndIsRetried)
{
    // A plain file where the folder belongs makes every write fail, whatever the user's rights.
    const auto folder = userFile.getParentDirectory();
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    auto store = makeStore();
    auto* settings = store->getUserSettings();
    settings->setValue ("theme", 3);
    EXPECT_EQ (settings->getIntValue ("theme", 1), 3);
    // The save fails, yet the value set before it still reads back and stays pending.
    EXPECT_FALSE (saveNow (*store));
    EXPECT_TRUE (store->needsToBeSaved());

    ASSERT_TRUE (folder.deleteFile());
    settings->setValue ("fps", 1); // the next save writes every pending key
    EXPECT_TRUE (saveNow (*store));

    const auto saved = readBack (userFile);
    EXPECT_EQ (saved["theme"], "3");
    EXPECT_EQ (saved["fps"], "1");
    // Once everything is written, nothing is pending.
    EXPECT_FALSE (store->needsToBeSaved());
}

TEST_F (Preferences, PendingValueIsWrittenWhenTheStoreCloses)
{
    const auto folder = userFile.getParentDirectory();
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    // The blocking file is there when the value is set and gone before the store is destroyed, so
    // the write made at destruction is the one that lands.
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    auto store = makeStore();
    store->getUserSettings()->setValue ("width", 640);
    ASSERT_TRUE (folder.deleteFile());
    store.reset();

    EXPECT_EQ (readBack (userFile)["width"], "640");
}

TEST_F (Preferences, FullDiskLeavesTheOldFileWholeUntilTheRetry)
{
    const auto original = entries ("<VALUE name=\"width\" val=\"480\"/>\n<VALUE name=\"theme\" val=\"2\"/>\n");
    writeFile (userFile, original);

    auto store = makeStore();
    auto* settings = store->getUserSettings();

    {
        // While full lives, the save fails.
        const FileSizeLimit full (16);
        settings->setValue ("fps", 3);
        EXPECT_FALSE (saveNow (*store));

        // Looked at while the disk is still full: once it isn't, the next try saves.
        EXPECT_EQ (userFile.loadFileAsString(), original);
        // No half-written file is left in the folder either.
        EXPECT_EQ (filesIn (userFile.getParentDirectory()), savedFiles());
    }

    // Once full is gone the retry succeeds, keeping the two old entries and adding fps.
    EXPECT_TRUE (saveNow (*store));
    const auto saved = readBack (userFile);
    EXPECT_EQ (saved["width"], "480");
    EXPECT_EQ (saved["theme"], "2");
    EXPECT_EQ (saved["fps"], "3");
}

TEST_F (Preferences, ReadOnlyFolderFailsQuietlyAndRetries)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "folder rights do not bind the superuser";

    writeFile (userFile, entries ("<VALUE name=\"width\" val=\"480\"/>\n"));
    const auto folder = userFile.getParentDirectory();
    // Only the folder becomes read-only, not the file inside it, and the save still fails.
    ASSERT_TRUE (folder.setReadOnly (true));

    auto store = makeStore();
    auto* settings = store->getUserSettings();
    settings->setValue ("theme", 5);
    EXPECT_FALSE (saveNow (*store));

    ASSERT_TRUE (folder.setReadOnly (false));
    // With write access back, the retry keeps width and adds theme.
    EXPECT_TRUE (saveNow (*store));

    const auto saved = readBack (userFile);
    EXPECT_EQ (saved["width"], "480");
    EXPECT_EQ (saved["theme"], "5");
}
