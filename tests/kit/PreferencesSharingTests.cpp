#include "PreferencesTestSupport.h"

namespace
{
// Set only in the second process of the two-process test, to the file it shares.
constexpr const char* sharedFileVariable = "QELM_SHARED_PREFERENCES_FILE";
constexpr int keysPerProcess = 100;

/** Sets one key after another, each saved at once, as a window does. */
void writeKeys (QN::PreferencesManager& store, const juce::String& prefix)
{
    for (int i = 0; i < keysPerProcess; ++i)
        store.getUserSettings()->setValue (prefix + juce::String (i), i);

    // A save that found the other process holding the file too long stays pending for the next.
    for (int attempt = 0; attempt < 100 && ! store.saveIfNeeded(); ++attempt)
        juce::Thread::sleep (10);

    EXPECT_TRUE (store.saveIfNeeded());
}

/** Waits for a file another process makes; false if it has not come after a generous while. */
bool waitFor (const juce::File& f, const std::function<bool()>& keepWaiting = [] { return true; })
{
    for (int i = 0; i < 30000 && ! f.exists() && keepWaiting(); ++i)
        juce::Thread::sleep (1);

    return f.exists();
}

juce::File readyFlag (const juce::File& shared) { return shared.getParentDirectory().getSiblingFile ("ready"); }
juce::File startFlag (const juce::File& shared) { return shared.getParentDirectory().getSiblingFile ("start"); }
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

//==============================================================================
// Not a test of its own: the second process of the test below, which sets the variable.
TEST (PreferencesSecondProcess, WritesItsKeysIntoTheSharedFile)
{
    const auto* path = std::getenv (sharedFileVariable);

    if (path == nullptr)
        GTEST_SKIP() << "runs only as the second process of Preferences.TwoProcessesSavingAtOnceLoseNothing";

    const juce::File shared (juce::String::fromUTF8 (path));
    QN::PreferencesManager store ("QELM", shared, {});
    store.getUserSettings();

    ASSERT_TRUE (readyFlag (shared).create());
    ASSERT_TRUE (waitFor (startFlag (shared)));
    writeKeys (store, "second");
}

TEST_F (Preferences, TwoProcessesSavingAtOnceLoseNothing)
{
    ASSERT_TRUE (userFile.getParentDirectory().createDirectory());

    juce::ChildProcess second;
    ::setenv (sharedFileVariable, userFile.getFullPathName().toRawUTF8(), 1);
    const auto started = second.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                           "--gtest_filter=PreferencesSecondProcess.*" });
    ::unsetenv (sharedFileVariable);
    ASSERT_TRUE (started);

    auto store = makeStore();
    store->getUserSettings();

    if (! waitFor (readyFlag (userFile), [&] { return second.isRunning(); }))
    {
        second.kill();
        FAIL() << "the second process did not start: " << second.readAllProcessOutput();
    }

    // Both begin at once.
    ASSERT_TRUE (startFlag (userFile).create());
    writeKeys (*store, "first");

    const auto output = second.readAllProcessOutput();
    EXPECT_EQ (second.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;

    const auto saved = readBack (userFile);
    EXPECT_EQ (saved.size(), 2 * keysPerProcess);

    for (int i = 0; i < keysPerProcess; ++i)
    {
        EXPECT_EQ (saved["first" + juce::String (i)], juce::String (i));
        EXPECT_EQ (saved["second" + juce::String (i)], juce::String (i));
    }
}
