#include "PreferencesTestSupport.h"

#include <atomic>
#include <thread>

namespace
{
// Together within the file's entry limit.
constexpr int numProcesses = 4;
constexpr int keysPerWriter = 60;

/** Sets one key after another, each saved at once, as a window does. */
bool writeKeys (QN::PreferencesManager& store, const juce::String& prefix)
{
    for (int i = 0; i < keysPerWriter; ++i)
        store.getUserSettings()->setValue (prefix + juce::String (i), i);

    // A save that found another writer holding the file too long stays pending for the next.
    for (int attempt = 0; attempt < 100 && ! store.saveIfNeeded(); ++attempt)
        juce::Thread::sleep (10);

    return store.saveIfNeeded();
}

void expectKeysOf (const juce::StringArray& prefixes, const juce::StringPairArray& saved)
{
    EXPECT_EQ (saved.size(), prefixes.size() * keysPerWriter);

    for (const auto& prefix : prefixes)
        for (int i = 0; i < keysPerWriter; ++i)
            EXPECT_EQ (saved[prefix + juce::String (i)], juce::String (i)) << prefix << i;
}

/** Waits for a file another process makes; false if it has not come after a generous while. */
bool waitFor (const juce::File& f, const std::function<bool()>& keepWaiting = [] { return true; })
{
    for (int i = 0; i < 30000 && ! f.exists() && keepWaiting(); ++i)
        juce::Thread::sleep (1);

    return f.exists();
}

// Arguments: the user file, the prefix of the keys it writes, and the folder of the flags with
// which the test starts all writers at once.
const ChildMode::Registration writerChild ("preferences-writer", [] (const std::vector<std::string>& arguments)
{
    if (arguments.size() != 3)
        return 2;

    const auto prefix = juce::String::fromUTF8 (arguments[1].c_str());
    const juce::File flags (juce::String::fromUTF8 (arguments[2].c_str()));
    QN::PreferencesManager store ("QELM", juce::File (juce::String::fromUTF8 (arguments[0].c_str())), {});
    store.getUserSettings();

    if (! flags.getChildFile ("ready-" + prefix).create() || ! waitFor (flags.getChildFile ("start")))
        return 3;

    return writeKeys (store, prefix) ? 0 : 1;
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
    const auto& keys = QN::CustomThemeMenu::colourKeys;
    const char* opening[] = { "ff000000", "ffffffff", "ff474747", "ff999999" };

    juce::String body;

    for (size_t i = 0; i < keys.size(); ++i)
        body << "<VALUE name=\"" << keys[i] << "\" val=\"" << opening[i] << "\"/>\n";

    writeFile (userFile, entries (body));

    auto first = makeStore();
    auto second = makeStore();
    first->getUserSettings();
    second->getUserSettings();

    // One window changes only its background, then the other only its accent.
    first->getUserSettings()->setValue (keys[0], "ff111111");
    second->getUserSettings()->setValue (keys[3], "ff444444");

    // The file holds the second window's set as it shows it, not the first one's background too.
    const auto saved = readBack (userFile);
    EXPECT_EQ (saved.size(), 4);

    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ (saved[keys[i]], i == 3 ? "ff444444" : opening[i]) << keys[i];
}

TEST_F (Preferences, CustomColoursSavedTogetherStayTogether)
{
    const char* keys[] = { "custom_theme_background", "custom_theme_text", "custom_theme_dimmed", "custom_theme_accent" };
    const char* opening[] = { "ff000000", "ffffffff", "ff474747", "ff999999" };
    const char* editedInFirst[] = { "ff111111", "ff222222", "ff333333", "ff444444" };

    juce::String body;

    for (size_t i = 0; i < 4; ++i)
        body << "<VALUE name=\"" << keys[i] << "\" val=\"" << opening[i] << "\"/>\n";

    writeFile (userFile, entries (body));

    // Both windows open, and each shows the colours of the file.
    auto first = makeStore();
    auto second = makeStore();
    EXPECT_EQ (first->getUserSettings()->getValue (keys[1], {}), opening[1]);
    EXPECT_EQ (second->getUserSettings()->getValue (keys[1], {}), opening[1]);

    // The menu stores all four colours after each edit: first every colour in one window, then
    // only the background in the other, whose editors still hold the colours it opened with.
    for (size_t i = 0; i < 4; ++i)
        first->getUserSettings()->setValue (keys[i], editedInFirst[i]);

    for (size_t i = 0; i < 4; ++i)
        second->getUserSettings()->setValue (keys[i], i == 0 ? "ff555555" : opening[i]);

    // The file holds the set the second window shows, not a mix of both.
    const auto saved = readBack (userFile);
    EXPECT_EQ (saved[keys[0]], "ff555555");

    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ (saved[keys[i]], opening[i]) << keys[i];
}

TEST_F (Preferences, TwoStoresSavingFromTwoThreadsLoseNothing)
{
    auto first = makeStore();
    auto second = makeStore();
    first->getUserSettings();
    second->getUserSettings();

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
    const auto flags = root.getChildFile ("flags");
    ASSERT_TRUE (userFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (flags.createDirectory());

    juce::StringArray prefixes;
    std::vector<std::unique_ptr<juce::ChildProcess>> writers;

    for (int i = 0; i < numProcesses; ++i)
    {
        prefixes.add ("process" + juce::String (i));
        writers.push_back (std::make_unique<juce::ChildProcess>());
        ASSERT_TRUE (ChildMode::start (*writers.back(), "preferences-writer",
                                       { userFile.getFullPathName().toStdString(), prefixes[i].toStdString(),
                                         flags.getFullPathName().toStdString() }));
    }

    for (int i = 0; i < numProcesses; ++i)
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
        EXPECT_EQ (writer->getExitCode(), 0u) << output;
    }

    expectKeysOf (prefixes, readBack (userFile));
}
