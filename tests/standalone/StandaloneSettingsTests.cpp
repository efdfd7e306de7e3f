#include <QN_Components/QN_Components.h>

#include "StandaloneSettings.h"
#include "common/BinaryEnvelope.h"
#include "common/ScopedHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <pwd.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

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

    /** The settings file is refused, and moved aside whole. */
    void expectSetAsideWhole (const juce::MemoryBlock& bytes, const juce::String& label)
    {
        EXPECT_FALSE (StandaloneSettings::isSafeToRead (settings)) << label;
        EXPECT_TRUE (StandaloneSettings::setAsideIfUnsafe (settings)) << label;
        EXPECT_FALSE (settings.exists()) << label;

        const auto aside = folder.getChildFile ("QELM.settings.damaged");
        juce::MemoryBlock kept;
        EXPECT_TRUE (aside.loadFileAsData (kept)) << label;
        EXPECT_TRUE (kept == bytes) << label;
        aside.deleteFile();
    }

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

#if JUCE_LINUX
TEST_F (StandaloneSettingsFile, InTheAccountsHomeWhenHomeIsNoAbsolutePath)
{
    // The framework's own lookup resolved "~" against HOME again, without end.
    const auto* account = ::getpwuid (::getuid());
    ASSERT_NE (account, nullptr);
    const auto expected = juce::File (juce::String::fromUTF8 (account->pw_dir)).getChildFile (".config/QELM.settings");

    for (const auto* home : homesThatAreNoAbsolutePath)
    {
        const ScopedHomeValue value (home);
        EXPECT_EQ (StandaloneSettings::getOptions ("QELM").getDefaultFile().getFullPathName(), expected.getFullPathName())
            << "HOME=" << home;
    }
}
#endif

TEST_F (StandaloneSettingsFile, WhatTheFrameworkWritesIsKept)
{
    // The largest state the processor restores: an XML text at the guard's limit, in the
    // framework's binary envelope.
    const auto stateText = "<Params" + juce::String::repeatedString (" ", (int) QN::XmlGuard::defaultMaxBytes - 9) + "/>";
    const auto state = binaryEnvelope (stateText);
    ASSERT_EQ (stateText.getNumBytesAsUTF8(), QN::XmlGuard::defaultMaxBytes);
    ASSERT_TRUE (QN::XmlGuard::acceptsBinaryEnvelope (state.getData(), (int) state.getSize()));

    juce::XmlElement setup ("DEVICESETUP");
    setup.setAttribute ("deviceType", "ALSA");
    setup.setAttribute ("audioOutputDeviceName", "Speakers & Headphones <built-in>");
    setup.setAttribute ("audioDeviceRate", 48000.0);
    setup.setAttribute ("audioDeviceOutChans", juce::String::repeatedString ("1", 64));

    for (int i = 0; i < 16; ++i)
    {
        auto* input = setup.createNewChildElement ("MIDIINPUT");
        input->setAttribute ("name", juce::String::fromUTF8 ("Contr\xc3\xb4leur MIDI \xe2\x84\x96 ") + juce::String (i));
        input->setAttribute ("identifier", "hw:" + juce::String (i) + ",0,0");
    }

    const auto options = StandaloneSettings::getOptions ("QELM");

    {
        juce::PropertiesFile file (settings, options);
        file.setValue ("audioSetup", &setup);
        file.setValue ("shouldMuteInput", true);
        file.setValue ("lastStateFile", juce::String::fromUTF8 ("/home/someone/R&B <take 2> \xe2\x99\xab.xml"));
        file.setValue ("windowX", 120);
        file.setValue ("windowY", -40);
        file.setValue ("filterState", state.toBase64Encoding());
        ASSERT_TRUE (file.save());
    }

    const auto before = settings.loadFileAsString();
    EXPECT_TRUE (StandaloneSettings::isSafeToRead (settings));
    EXPECT_TRUE (StandaloneSettings::setAsideIfUnsafe (settings));
    EXPECT_EQ (settings.loadFileAsString(), before);

    const auto opened = StandaloneSettings::open (settings, options);
    ASSERT_NE (dynamic_cast<juce::PropertiesFile*> (opened.get()), nullptr);
    EXPECT_EQ (opened->getIntValue ("windowY"), -40);

    juce::MemoryBlock restored;
    EXPECT_TRUE (restored.fromBase64Encoding (opened->getValue ("filterState")));
    EXPECT_TRUE (restored == state);

    const auto restoredSetup = opened->getXmlValue ("audioSetup");
    ASSERT_NE (restoredSetup, nullptr);
    EXPECT_TRUE (restoredSetup->isEquivalentTo (&setup, false));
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
    const auto ofSize = [&] (size_t numBytes)
    {
        const auto empty = inFile ("<VALUE name=\"x\" val=\"\"/>");
        return inFile ("<VALUE name=\"x\" val=\"" + juce::String::repeatedString ("a", (int) (numBytes - empty.size())) + "\"/>");
    };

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
        { "a byte beyond the size limit", ofSize (StandaloneSettings::maxBytes + 1) },
    };

    // The control: a file at the limit is read.
    const auto atLimit = ofSize (StandaloneSettings::maxBytes);
    ASSERT_TRUE (settings.replaceWithData (atLimit.data(), atLimit.size()));
    ASSERT_EQ (settings.getSize(), (juce::int64) StandaloneSettings::maxBytes);
    EXPECT_TRUE (StandaloneSettings::isSafeToRead (settings));

    for (const auto& c : cases)
    {
        const juce::MemoryBlock bytes (c.bytes.data(), c.bytes.size());
        ASSERT_TRUE (settings.replaceWithData (bytes.getData(), bytes.getSize()));
        expectSetAsideWhole (bytes, c.label);
    }
}

TEST_F (StandaloneSettingsFile, TheFrameworksBinaryFormsAreSetAsideWhole)
{
    // juce::PropertiesFile reads a file that starts with "PROP" or "CPRP" as its binary forms
    // before it tries XML, and takes their values unchecked.
    const auto writtenByTheFramework = [this] (juce::PropertiesFile::StorageFormat format, const juce::String& key, const juce::String& value)
    {
        auto options = StandaloneSettings::getOptions ("QELM");
        options.storageFormat = format;
        const auto file = folder.getChildFile ("written");

        {
            juce::PropertiesFile written (file, options);
            written.setValue (key, value);
            EXPECT_TRUE (written.save());
        }

        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes));
        file.deleteFile();
        return bytes;
    };

    const auto ofText = [] (const std::string& text) { return juce::MemoryBlock (text.data(), text.size()); };

    struct Case
    {
        const char* label;
        juce::MemoryBlock bytes;
        const char* key;
        const char* value; // as the framework reads it from the file
    };

    const Case cases[] = {
        // "CPRP", then the binary form (a count, each key and value ending in a zero byte)
        // compressed with zlib, in blocks and back-references chosen so that every byte is
        // well-formed UTF-8 and none is zero, '&' or '<': it passes for a text without markup. The
        // entry before filterState gives the stream a "-1.A" to refer back to. The state's size
        // aborted the application in the base64 decoder.
        { "compressed, with a negative state size, passing for text",
          ofText ("CPRPx\001\022\006\010 \006\006\006]C=G\006]C \001PZfNIjQpIbI*\003X\0240@`\032\007\002"),
          "filterState", "-1.A" },
        // The audio setup's reader never returned from this one. As the framework writes it, its
        // bytes are no text.
        { "compressed, with an instruction in the audio setup",
          writtenByTheFramework (juce::PropertiesFile::storeAsCompressedBinary, "audioSetup", "<a><?\?>x</a>"),
          "audioSetup", "<a><?\?>x</a>" },
        { "plain, with a negative state size",
          writtenByTheFramework (juce::PropertiesFile::storeAsBinary, "filterState", "-1.A"),
          "filterState", "-1.A" },
        // A count of 0x78787878 and one key that runs to the end: plain text too.
        { "plain, passing for text", ofText ("PROPxxxxwindowX"), "windowX", "" },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (settings.replaceWithData (c.bytes.getData(), c.bytes.getSize())) << c.label;

        {
            juce::PropertiesFile asTheFrameworkReadsIt (settings, StandaloneSettings::getOptions ("QELM"));
            ASSERT_TRUE (asTheFrameworkReadsIt.containsKey (c.key)) << c.label;
            ASSERT_EQ (asTheFrameworkReadsIt.getValue (c.key), juce::String (c.value)) << c.label;
        }

        expectSetAsideWhole (c.bytes, c.label);
    }

    // The controls: an empty file, and the XML form, are read.
    for (const auto& control : { juce::MemoryBlock(), writtenByTheFramework (juce::PropertiesFile::storeAsXML, "windowX", "12") })
    {
        ASSERT_TRUE (settings.deleteFile() && settings.create());
        ASSERT_TRUE (control.isEmpty() || settings.appendData (control.getData(), control.getSize()));
        EXPECT_TRUE (StandaloneSettings::isSafeToRead (settings)) << control.getSize();

        const auto opened = StandaloneSettings::open (settings, StandaloneSettings::getOptions ("QELM"));
        EXPECT_NE (dynamic_cast<juce::PropertiesFile*> (opened.get()), nullptr) << control.getSize();
        EXPECT_EQ (opened->getIntValue ("windowX", 12), 12) << control.getSize();
        EXPECT_TRUE (settings.existsAsFile()) << control.getSize();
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
    EXPECT_TRUE (folder.getChildFile ("QELM.settings.damaged (2)").loadFileAsString().contains ("second"));
    EXPECT_FALSE (settings.exists());
}

#if ! JUCE_WINDOWS
//==============================================================================
namespace
{
/** What sits at a path itself (a link is not followed), to tell that it was moved whole. */
std::optional<std::pair<dev_t, ino_t>> identityOf (const juce::File& f)
{
    struct stat info {};

    if (::lstat (f.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    return std::make_pair (info.st_dev, info.st_ino);
}

juce::String referenceHeavyFile()
{
    return propertiesWith ("<VALUE name=\"x\" val=\"" + juce::String::repeatedString ("&#65536;", 32000) + "\"/>");
}
} // namespace

TEST_F (StandaloneSettingsFile, WhatIsNotSafeToReadIsSetAsideWholeOrLeftUnread)
{
    // Only a regular file is ever opened. What is refused is moved aside as it is (a link
    // itself, a FIFO unopened); where it can't be moved, the window's settings stay in memory.
    enum class Outcome
    {
        setAside,
        keptInMemory
    };

    struct Case
    {
        const char* label;
        std::function<juce::File()> makeSettings; // returns the path to open
        Outcome outcome;
    };

    const auto withText = [this] (const juce::String& text)
    {
        return [this, text]
        {
            write (text);
            return settings;
        };
    };

    const auto audioSetupRefs = "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\""
                              + juce::String::repeatedString ("&#65536;", 32000) + "\"/>";

    // Nothing can be made in the folder of the process's open files, not even by root.
    int openFile = -1;
    const auto throughOpenFile = [&]
    {
        write (referenceHeavyFile());
        openFile = ::open (settings.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        return juce::File ("/proc/self/fd/" + juce::String (openFile));
    };

    const Case cases[] = {
        { "a FIFO", [this]
          {
              EXPECT_EQ (::mkfifo (settings.getFullPathName().toRawUTF8(), 0600), 0);
              return settings;
          }, Outcome::setAside },
        { "a link to /dev/zero", [this]
          {
              EXPECT_EQ (::symlink ("/dev/zero", settings.getFullPathName().toRawUTF8()), 0);
              return settings;
          }, Outcome::setAside },
        { "one value of 32,000 references", withText (referenceHeavyFile()), Outcome::setAside },
        { "the same references in the audio setup",
          withText (propertiesWith ("<VALUE name=\"audioSetup\">" + audioSetupRefs + "</VALUE>")), Outcome::setAside },
        { "references after a long value, within the size limit",
          withText (propertiesWith ("<VALUE name=\"x\" val=\"" + juce::String::repeatedString ("x", 40000)
                                    + juce::String::repeatedString ("&#65536;", 10000) + "\"/>")), Outcome::setAside },
        { "an audio setup larger than any", withText (propertiesWith ("<VALUE name=\"audioSetup\"><DEVICESETUP audioDeviceInChans=\""
                                                                      + juce::String::repeatedString ("1", 60000) + "\"/></VALUE>")), Outcome::setAside },
        { "more values than any", withText (propertiesWith (juce::String::repeatedString ("<VALUE name=\"x\" val=\"1\"/>", 1000))), Outcome::setAside },
       #if JUCE_LINUX
        { "a folder where nothing can be set aside", throughOpenFile, Outcome::keptInMemory },
       #endif
        { "a folder in its place, which can't take a file's name", [this]
          {
              EXPECT_TRUE (settings.getChildFile ("inside").create());
              return settings;
          }, Outcome::keptInMemory },
    };

    for (const auto& c : cases)
    {
        const auto path = c.makeSettings();
        const auto before = identityOf (path);
        ASSERT_TRUE (before.has_value()) << c.label;

        auto opened = StandaloneSettings::open (path, StandaloneSettings::getOptions ("QELM"));
        ASSERT_NE (opened, nullptr) << c.label;
        EXPECT_EQ (opened->getAllProperties().size(), 0) << c.label;
        EXPECT_EQ (dynamic_cast<juce::PropertiesFile*> (opened.get()) == nullptr, c.outcome == Outcome::keptInMemory) << c.label;

        // The window can still keep its settings for the run; a file saves them as it goes.
        opened->setValue ("windowX", 12);
        EXPECT_EQ (opened->getIntValue ("windowX"), 12) << c.label;
        opened = nullptr;

        const auto aside = path.getSiblingFile (path.getFileName() + ".damaged");

        if (c.outcome == Outcome::setAside)
        {
            EXPECT_EQ (identityOf (aside), before) << c.label;
            EXPECT_NE (identityOf (path), before) << c.label;
        }
        else
        {
            EXPECT_EQ (identityOf (path), before) << c.label;
            EXPECT_FALSE (identityOf (aside).has_value()) << c.label;
        }

        if (openFile >= 0)
            ::close (std::exchange (openFile, -1));

        ASSERT_TRUE (folder.deleteRecursively() && folder.createDirectory()) << c.label;
    }
}
#endif
