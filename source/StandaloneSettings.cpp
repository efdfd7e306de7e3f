#include <QN_Components/QN_Components.h>

#include "StandaloneSettings.h"

namespace StandaloneSettings
{

namespace
{
// Far more than the audio setup and the largest plug-in state the processor accepts, in base64.
constexpr size_t maxBytes = 256 * 1024;
} // namespace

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

bool isSafeToRead (const juce::File& settings)
{
    if (! settings.existsAsFile())
        return true;

    if (settings.getSize() > (juce::int64) maxBytes)
        return false;

    juce::MemoryBlock bytes;

    if (! settings.loadFileAsData (bytes))
        return true; // unreadable for the framework as well

    const auto* text = static_cast<const char*> (bytes.getData());

    // A zero byte ends the text early for the guard; a file with one is no text of ours.
    if (std::memchr (text, 0, bytes.getSize()) != nullptr
         || ! QN::XmlGuard::accepts (text, bytes.getSize(), maxBytes))
        return false;

    const auto document = QN::XmlGuard::parse (juce::String::fromUTF8 (text, (int) bytes.getSize()), maxBytes);

    if (document == nullptr || ! document->getTagName().equalsIgnoreCase ("PROPERTIES"))
        return true; // juce::PropertiesFile keeps nothing of it

    for (auto* entry : document->getChildWithTagNameIterator ("VALUE"))
    {
        const auto value = QN::PreferencesFileFormat::valueOf (*entry);

        // juce::PropertiesFile::saveAsXml parses every value with juce::parseXML, and the audio
        // setup is read through getXmlValue() at start-up; the reader gives up at once on a value
        // that does not start with markup.
        if (value.trimStart().startsWithChar ('<') && ! QN::XmlGuard::accepts (value, maxBytes))
            return false;

        if (entry->getStringAttribute ("name") == "filterState" && ! QN::base64SizeFits (value))
            return false;
    }

    return true;
}

bool setAsideIfUnsafe (const juce::File& settings)
{
    if (isSafeToRead (settings))
        return true;

    const auto aside = settings.getParentDirectory().getNonexistentChildFile (settings.getFileName() + ".damaged", {}, true);
    return settings.moveFileTo (aside);
}

} // namespace StandaloneSettings
