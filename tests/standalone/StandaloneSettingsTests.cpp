#include "StandaloneSettings.h"

#include <gtest/gtest.h>

namespace
{
/** A throw-away folder with a settings file in it, as the framework names it. */
class StandaloneSettingsFile : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("qelm-settings", {});
        ASSERT_TRUE (folder.createDirectory());
        settings = folder.getChildFile ("QELM.settings");
    }

    void TearDown() override { folder.deleteRecursively(); }

    void write (const juce::String& text) { ASSERT_TRUE (settings.replaceWithText (text)); }

    juce::File folder, settings;
};

juce::String propertiesWith (const juce::String& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n" + values + "\n</PROPERTIES>\n";
}
} // namespace

TEST_F (StandaloneSettingsFile, KeptWhereTheFrameworksOwnApplicationKeepsIt)
{
   #if JUCE_LINUX
    EXPECT_EQ (StandaloneSettings::getOptions ("QELM").getDefaultFile(), juce::File ("~/.config/QELM.settings"));
   #endif
}

TEST_F (StandaloneSettingsFile, WhatTheFrameworkWritesIsKept)
{
    {
        auto options = StandaloneSettings::getOptions ("QELM");
        juce::PropertiesFile file (settings, options);

        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "ALSA");
        setup.setAttribute ("audioOutputDeviceName", "Speakers & Headphones <built-in>");
        file.setValue ("audioSetup", &setup);
        file.setValue ("shouldMuteInput", true);
        file.setValue ("lastStateFile", "/home/someone/R&B <take 2>.xml");

        juce::MemoryBlock state;
        for (int i = 0; i < 3000; ++i)
            state.append (&i, 1);
        file.setValue ("filterState", state.toBase64Encoding());
        ASSERT_TRUE (file.save());
    }

    const auto before = settings.loadFileAsString();
    EXPECT_TRUE (StandaloneSettings::isSafeToRead (settings));
    EXPECT_TRUE (StandaloneSettings::setAsideIfUnsafe (settings));
    EXPECT_EQ (settings.loadFileAsString(), before);
}

TEST_F (StandaloneSettingsFile, WhatTheFrameworksReadersCannotTakeIsSetAsideWhole)
{
    using namespace std::string_literals;

    struct Case
    {
        const char* label;
        std::string bytes;
    };

    const auto inFile = [] (const juce::String& values) { return propertiesWith (values).toStdString(); };

    const Case cases[] = {
        // juce::XmlDocument never returns from these.
        { "instruction inside the document", "<PROPERTIES>x<?p?>y</PROPERTIES>" },
        { "instruction inside the audio setup",
          inFile ("<VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP&gt;x&lt;?p?&gt;y&lt;/DEVICESETUP&gt;\"/>") },
        { "instruction inside another value, read again on saving",
          inFile ("<VALUE name=\"windowX\" val=\"&lt;A&gt;x&lt;?p?&gt;y&lt;/A&gt;\"/>") },
        // The base64 decoder sets aside what the size before the dot says, before decoding.
        { "negative state size", inFile ("<VALUE name=\"filterState\" val=\"-1.A\"/>") },
        { "state size of the largest int", inFile ("<VALUE name=\"filterState\" val=\"2147483647.AAAA\"/>") },
        { "state size beyond its characters", inFile ("<VALUE name=\"filterState\" val=\"4.AAA\"/>") },
        // Nothing that the application writes.
        { "a zero byte", "<PROPERTIES/>\0x"s },
        { "larger than any settings", inFile ("<VALUE name=\"x\" val=\"" + juce::String::repeatedString ("a", 300 * 1024) + "\"/>") },
    };

    for (const auto& c : cases)
    {
        const juce::MemoryBlock bytes (c.bytes.data(), c.bytes.size());
        ASSERT_TRUE (settings.replaceWithData (bytes.getData(), bytes.getSize()));

        EXPECT_FALSE (StandaloneSettings::isSafeToRead (settings)) << c.label;
        EXPECT_TRUE (StandaloneSettings::setAsideIfUnsafe (settings)) << c.label;
        EXPECT_FALSE (settings.exists()) << c.label;

        const auto aside = folder.getChildFile ("QELM.settings.damaged");
        juce::MemoryBlock kept;
        EXPECT_TRUE (aside.loadFileAsData (kept)) << c.label;
        EXPECT_TRUE (kept == bytes) << c.label;
        aside.deleteFile();
    }
}

TEST_F (StandaloneSettingsFile, StateSizesThatTheirTextCanHoldAreKept)
{
    for (const auto* state : { "0.", "1.AB", "2.ABC", "3.ABCD", "", "no dot at all" })
    {
        write (propertiesWith ("<VALUE name=\"filterState\" val=\"" + juce::String (state) + "\"/>"));
        EXPECT_TRUE (StandaloneSettings::isSafeToRead (settings)) << state;
    }
}

TEST_F (StandaloneSettingsFile, AnEarlierDamagedFileIsKeptToo)
{
    write ("<PROPERTIES>first<?p?></PROPERTIES>");
    ASSERT_TRUE (StandaloneSettings::setAsideIfUnsafe (settings));

    write ("<PROPERTIES>second<?p?></PROPERTIES>");
    ASSERT_TRUE (StandaloneSettings::setAsideIfUnsafe (settings));

    EXPECT_TRUE (folder.getChildFile ("QELM.settings.damaged").loadFileAsString().contains ("first"));
    EXPECT_TRUE (folder.getChildFile ("QELM.settings.damaged(2)").loadFileAsString().contains ("second"));
    EXPECT_FALSE (settings.exists());
}
