#include "PreferencesTestSupport.h"

#include <atomic>
#include <thread>

using namespace preferences_test;

namespace
{
// Together within the file's entry limit, for the most writers of any test below.
constexpr int keysPerWriter = 25;

/** Sets one key after another, each saved at once, as a window does; with keyByKey, each one is
    on the disk before the next is set, so that every key takes a save of its own.
*/
bool writeKeys (QN::PreferencesManager& store, const juce::String& prefix, bool keyByKey = false)
{
    for (int i = 0; i < keysPerWriter; ++i)
    {
        store.getUserSettings()->setValue (prefix + juce::String (i), i);

        if (keyByKey && ! savedSoon (store))
            return false;
    }

    // A save that found another writer holding the file stays pending for the next.
    return savedSoon (store);
}

void expectKeysOf (const juce::StringArray& prefixes, const juce::StringPairArray& saved)
{
    EXPECT_EQ (saved.size(), prefixes.size() * keysPerWriter);

    for (const auto& prefix : prefixes)
        for (int i = 0; i < keysPerWriter; ++i)
            EXPECT_EQ (saved[prefix + juce::String (i)], juce::String (i)) << prefix << i;
}

const juce::StringArray colourKeys { "custom_theme_background", "custom_theme_text", "custom_theme_dimmed", "custom_theme_accent" };
const QN::PreferencesManager::Keys coloursSavedTogether { colourKeys, { colourKeys } };

/** Waits for a file another process makes; false if it has not come after a generous while. */
bool waitFor (const juce::File& f, const std::function<bool()>& keepWaiting = [] { return true; })
{
    for (int i = 0; i < 30000 && ! f.exists() && keepWaiting(); ++i)
        juce::Thread::sleep (1);

    return f.exists();
}

// Arguments: the user file, the prefix of the keys it writes, the folder of the flags with which
// the test starts all writers at once, and "key-by-key" or "all-at-once".
const ChildMode::Registration writerChild ("preferences-writer", [] (const std::vector<std::string>& arguments)
{
    if (arguments.size() != 4)
        return 2;

    const auto prefix = juce::String::fromUTF8 (arguments[1].c_str());
    const juce::File flags (juce::String::fromUTF8 (arguments[2].c_str()));
    QN::PreferencesManager store (QN::PreferencesManager::Files { arguments[0], {} });

    if (! flags.getChildFile ("ready-" + prefix).create() || ! waitFor (flags.getChildFile ("start")))
        return 3;

    return writeKeys (store, prefix, arguments[3] == "key-by-key") ? 0 : 1;
});
} // namespace

//==============================================================================
TEST_F (Preferences, TwoStoresOnOneFileKeepEachOthersChanges)
{
    writeFile (userFile, entries ("<VALUE name=\"theme\" val=\"2\"/>\n<VALUE name=\"width\" val=\"400\"/>\n"));

    auto first = makeStore();
    auto second = makeStore();
    auto* one = first->getUserSettings();
    auto* two = second->getUserSettings();

    // Each window reads what the file held when it opened.
    EXPECT_EQ (one->getIntValue ("theme", 1), 2);
    EXPECT_EQ (two->getIntValue ("theme", 1), 2);

    one->setValue ("theme", 5);  // a theme chosen in one window
    two->setValue ("width", 600); // the other window resized
    one->setValue ("fps", 3);
    two->setValue ("custom_theme_background", "ff102030");
    EXPECT_TRUE (saveNow (*first));
    EXPECT_TRUE (saveNow (*second));

    const auto saved = readBack (userFile);
    EXPECT_EQ (saved["theme"], "5");
    EXPECT_EQ (saved["width"], "600");
    EXPECT_EQ (saved["fps"], "3");
    EXPECT_EQ (saved["custom_theme_background"], "ff102030");
    EXPECT_EQ (saved.size(), 4);

    // Closing a window writes nothing it did not change.
    first.reset();
    second.reset();
    EXPECT_EQ (readBack (userFile), saved);
}

TEST_F (Preferences, ColoursChangedInTwoWindowsLeaveOneWholeSet)
{
    const char* opening[] = { "ff000000", "ffffffff", "ff474747", "ff999999" };

    juce::String body;

    for (int i = 0; i < colourKeys.size(); ++i)
        body << valueEntry (colourKeys[i], opening[i]);

    writeFile (userFile, entries (body));

    auto first = makeStore (coloursSavedTogether);
    auto second = makeStore (coloursSavedTogether);
    const auto& keys = colourKeys;

    // One window changes only its background, then the other only its accent.
    first->getUserSettings()->setValue (keys[0], "ff111111");
    second->getUserSettings()->setValue (keys[3], "ff444444");
    EXPECT_TRUE (saveNow (*second));

    // The file holds the second window's set as it shows it, not the first one's background too.
    const auto saved = readBack (userFile);
    EXPECT_EQ (saved.size(), 4);

    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ (saved[keys[i]], i == 3 ? "ff444444" : opening[i]) << keys[i];
}

TEST_F (Preferences, CustomColoursSavedTogetherStayTogether)
{
    const auto& keys = colourKeys;
    const char* opening[] = { "ff000000", "ffffffff", "ff474747", "ff999999" };
    const char* editedInFirst[] = { "ff111111", "ff222222", "ff333333", "ff444444" };

    juce::String body;

    for (int i = 0; i < 4; ++i)
        body << valueEntry (keys[i], opening[i]);

    writeFile (userFile, entries (body));

    // Both windows open, and each shows the colours of the file.
    auto first = makeStore (coloursSavedTogether);
    auto second = makeStore (coloursSavedTogether);
    EXPECT_EQ (first->getUserSettings()->getValue (keys[1], {}), opening[1]);
    EXPECT_EQ (second->getUserSettings()->getValue (keys[1], {}), opening[1]);

    // The menu stores all four colours after each edit: first every colour in one window, then
    // only the background in the other, whose editors still hold the colours it opened with.
    for (int i = 0; i < 4; ++i)
        first->getUserSettings()->setValue (keys[i], editedInFirst[i]);

    for (int i = 0; i < 4; ++i)
        second->getUserSettings()->setValue (keys[i], i == 0 ? "ff555555" : opening[i]);

    EXPECT_TRUE (saveNow (*second));

    // The file holds the set the second window shows, not a mix of both.
    const auto saved = readBack (userFile);
    EXPECT_EQ (saved[keys[0]], "ff555555");

    for (int i = 1; i < 4; ++i)
        EXPECT_EQ (saved[keys[i]], opening[i]) << keys[i];
}

TEST_F (Preferences, TwoStoresSavingFromTwoThreadsLoseNothing)
{
    auto first = makeStore();
    auto second = makeStore();

    std::atomic<bool> go { false };
    const auto writeWhenToldTo = [&] (QN::PreferencesManager& store, const juce::String& prefix)
    {
        while (! go)
            std::this_thread::yield();

        EXPECT_TRUE (writeKeys (store, prefix));
    };

    std::thread one (writeWhenToldTo, std::ref (*first), "first");
    std::thread two (writeWhenToldTo, std::ref (*second), "second");
    go = true;
    one.join();
    two.join();

    expectKeysOf ({ "first", "second" }, readBack (userFile));
}

//==============================================================================
TEST_F (Preferences, ProcessesSavingAtOnceLoseNothing)
{
    struct Case
    {
        const char* what;
        int numProcesses;
        bool throughTwoLinks; // each writer saves through one of two links to the file, as set up by a dotfile manager
        bool asTwoAccounts;   // half of the writers are another account, which the file and its folder let write
    };

    const Case cases[] = {
        { "one file", 4, false, false },
        { "two links to one file", 6, true, false },
        { "two accounts sharing one file", 2, false, true },
    };

    const auto flags = root.getChildFile ("flags");
    const auto links = root.getChildFile ("links");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.asTwoAccounts && ! isRoot())
            continue; // only the superuser can start another account's process

        for (const auto& f : { userFile.getParentDirectory(), flags, links })
            f.deleteRecursively();

        ASSERT_TRUE (userFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (flags.createDirectory());

        if (c.asTwoAccounts)
        {
            writeFile (userFile, entries ({}));

            for (const auto& [f, bits] : { std::pair (userFile.getParentDirectory(), 0777), { flags, 0777 }, { userFile, 0666 } })
                ASSERT_EQ (::chmod (pathOf (f).c_str(), (mode_t) bits), 0);
        }

        const auto pathFor = [&] (int writer)
        {
            if (! c.throughTwoLinks)
                return userFile;

            const auto link = links.getChildFile (juce::String (writer % 2) + "/QELM.preferences");

            if (! link.isSymbolicLink())
            {
                (void) link.getParentDirectory().createDirectory();
                (void) juce::File::createSymbolicLink (link, userFile.getFullPathName(), false);
            }

            return link;
        };

        juce::StringArray prefixes;
        std::vector<std::unique_ptr<juce::ChildProcess>> writers;

        for (int i = 0; i < c.numProcesses; ++i)
        {
            prefixes.add ("process" + juce::String (i));
            writers.push_back (std::make_unique<juce::ChildProcess>());
            const auto account = c.asTwoAccounts ? std::optional (i % 2 == 0 ? userWhenRoot : otherAccount) : std::nullopt;
            ASSERT_TRUE (ChildMode::start (*writers.back(), "preferences-writer",
                                           { pathOf (pathFor (i)), prefixes[i].toStdString(), pathOf (flags),
                                             c.asTwoAccounts ? "key-by-key" : "all-at-once" },
                                           account));
        }

        for (int i = 0; i < c.numProcesses; ++i)
        {
            auto& writer = *writers[(size_t) i];

            if (! waitFor (flags.getChildFile ("ready-" + prefixes[i]), [&] { return writer.isRunning(); }))
            {
                for (auto& w : writers)
                    w->kill();

                FAIL() << "a writer did not start: " << writer.readAllProcessOutput();
            }
        }

        // All begin at once.
        ASSERT_TRUE (flags.getChildFile ("start").create());

        for (auto& writer : writers)
        {
            const auto output = writer->readAllProcessOutput();
            EXPECT_TRUE (writer->waitForProcessToFinish (generousWaitMs));
            EXPECT_EQ (writer->getExitCode(), 0u) << output;
        }

        expectKeysOf (prefixes, readBack (userFile));
    }
}
