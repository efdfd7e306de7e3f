#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The standalone application's settings file (~/.config/QELM.settings on Linux): the audio
    setup, the window's place and the plug-in's state, kept by juce::StandaloneFilterWindow.

    juce::PropertiesFile reads it at start-up, and juce::PropertiesFile::saveAsXml passes every
    value in it to juce::parseXML again when it saves; these readers never return from some texts
    and abort on others. The application hands it over only after setAsideIfUnsafe().
*/
namespace StandaloneSettings
{
    /** Where and how juce::StandaloneFilterApp keeps its settings. */
    juce::PropertiesFile::Options getOptions (const juce::String& applicationName);

    /** True when the framework may read the file: it is absent or no file, or it is an XML text
        that QN::XmlGuard accepts, so is every value in it that starts with markup, and the
        plug-in's state in it claims no more bytes than its base64 text can hold.
    */
    bool isSafeToRead (const juce::File& settings);

    /** Moves a file that is not safe to read aside, next to itself with ".damaged" appended
        (numbered when that name is taken), so that the application starts with fresh settings.
        False only when an unsafe file is still in place.
    */
    bool setAsideIfUnsafe (const juce::File& settings);
} // namespace StandaloneSettings
