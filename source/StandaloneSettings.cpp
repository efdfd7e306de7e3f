#include <QN_Components/QN_Components.h>

#include "StandaloneSettings.h"

#include <cstdio>
#include <cstring>

namespace StandaloneSettings
{

juce::PropertiesFile::Options getOptions (const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;

    options.applicationName     = applicationName;
    options.filenameSuffix      = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    options.folderName          = "~/.config";
   #else
    options.folderName          = "";
   #endif

    return options;
}

namespace
{
/** juce::PropertiesFile reads a file that starts with either of these as its binary forms (the
    second compressed), whatever follows, and takes their values unchecked. The application only
    ever writes XML.
*/
bool startsAsBinarySettings (const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() < 4)
        return false;

    return std::memcmp (bytes.getData(), "PROP", 4) == 0 || std::memcmp (bytes.getData(), "CPRP", 4) == 0;
}

bool isSafeText (const juce::MemoryBlock& bytes)
{
    // juce::PropertiesFile finds nothing in an empty file.
    if (bytes.isEmpty())
        return true;

    if (startsAsBinarySettings (bytes))
        return false;

    const auto* text = static_cast<const char*> (bytes.getData());

    // A zero byte ends the text early for the guard; a file with one is no text of ours.
    if (std::memchr (text, 0, bytes.getSize()) != nullptr
         || ! QN::XmlGuard::accepts (text, bytes.getSize(), maxBytes))
        return false;

    const auto document = QN::XmlGuard::parse (juce::String::fromUTF8 (text, (int) bytes.getSize()), maxBytes);

    // Only what is checked whole below is read.
    if (document == nullptr || ! document->getTagName().equalsIgnoreCase ("PROPERTIES"))
        return false;

    int numEntries = 0;

    for (auto* entry : document->getChildWithTagNameIterator ("VALUE"))
    {
        if (++numEntries > maxEntries)
            return false;

        const auto value = QN::PreferencesFileFormat::valueOf (*entry);
        const auto name = entry->getStringAttribute ("name");

        // juce::PropertiesFile::saveAsXml parses every value with juce::parseXML, and the audio
        // setup is read through getXmlValue() at start-up; the reader gives up at once on a value
        // that does not start with markup.
        if (value.trimStart().startsWithChar ('<') && ! QN::XmlGuard::accepts (value, maxBytes))
            return false;

        if (name == "audioSetup" && value.getNumBytesAsUTF8() > maxAudioSetupBytes)
            return false;

        if (name == "filterState" && ! QN::base64SizeFits (value))
            return false;
    }

    return true;
}

/** Moves the file, or the link, at the path to the next free name for a copy kept aside. */
bool moveAside (const std::string& settings)
{
    // The kit's keepAside() claims the name by making an empty file there, never over anything;
    // rename() then puts the settings in its place whole, without opening them.
    const auto aside = QN::RegularFile::keepAside (juce::MemoryBlock(), settings, ".damaged");

    if (aside.empty())
        return false;

    if (std::rename (settings.c_str(), aside.c_str()) == 0)
        return true;

    std::remove (aside.c_str());
    return false;
}
} // namespace

bool isSafeToRead (const juce::File& settings)
{
    // One byte more than allowed tells a file that is too large.
    const auto contents = QN::RegularFile::read (settings.getFullPathName().toStdString(), maxBytes + 1);

    switch (contents.status)
    {
        case QN::RegularFile::Contents::Status::missing:    return true;
        case QN::RegularFile::Contents::Status::unreadable: return false;
        case QN::RegularFile::Contents::Status::read:       break;
    }

    return contents.bytes.getSize() <= maxBytes && isSafeText (contents.bytes);
}

bool setAsideIfUnsafe (const juce::File& settings)
{
    return isSafeToRead (settings) || moveAside (settings.getFullPathName().toStdString());
}

std::unique_ptr<juce::PropertySet> open (const juce::File& settings, const juce::PropertiesFile::Options& options)
{
    if (setAsideIfUnsafe (settings))
        return std::make_unique<juce::PropertiesFile> (settings, options);

    return std::make_unique<juce::PropertySet> (options.ignoreCaseOfKeyNames);
}

} // namespace StandaloneSettings
