#include "PreferencesTestSupport.h"

using namespace preferences_test;

namespace
{
const juce::StringArray ownKeys { "width", "theme" };

QN::PreferencesFileFormat::Contents parseKeeping (const juce::String& text, const juce::StringArray& keysKept)
{
    return QN::PreferencesFileFormat::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), keysKept);
}

QN::PreferencesFileFormat::Contents parseKeeping (const std::string& bytes, const juce::StringArray& keysKept)
{
    return QN::PreferencesFileFormat::parse (bytes.data(), bytes.size(), keysKept);
}

/** Runs the message loop until the condition holds, for at most a generous while. */
bool becomesTrue (const std::function<bool()>& condition)
{
    for (int i = 0; i < 600 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    return condition();
}
} // namespace

//==============================================================================
TEST_F (Preferences, TheOwnersKeysAreKeptBehindAnyNumberOfOtherEntries)
{
    juce::String foreign;

    for (int i = 0; i < 300; ++i)
        foreign << valueEntry ("key" + juce::String (i), juce::String (i));

    const auto own = valueEntry ("width", "480") + valueEntry ("theme", "3");

    struct Case
    {
        const char* what;
        juce::String text;
    };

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
        EXPECT_EQ (read.entries.size(), QN::PreferencesFileFormat::maxEntries);
        EXPECT_EQ (read.entries["width"], "480");
        EXPECT_EQ (read.entries["theme"], "3");
        EXPECT_EQ (read.entries["key0"], "0");

        userFile.getParentDirectory().deleteRecursively();
        writeFile (userFile, c.text);

        {
            auto store = makeStore ({ ownKeys, {} });
            EXPECT_EQ (store->getUserSettings()->getIntValue ("width", 400), 480);
            EXPECT_EQ (store->getUserSettings()->getIntValue ("theme", 1), 3);

            // The save reads the file again before it writes the change in.
            store->getUserSettings()->setValue ("theme", 4);
            store->saveIfNeeded();
            EXPECT_TRUE (becomesTrue ([&] { return ! store->needsToBeSaved(); }));
        }

        const auto saved = parseKeeping (bytesOf (userFile), ownKeys);
        EXPECT_TRUE (saved.intact);
        EXPECT_EQ (saved.entries["width"], "480");
        EXPECT_EQ (saved.entries["theme"], "4");
        EXPECT_EQ (filesIn (userFile.getParentDirectory()), savedFiles ({ "QELM.preferences.damaged" }));
    }
}
