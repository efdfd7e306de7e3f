#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The standalone application's settings file (~/.config/QELM.settings on Linux): the audio
    setup, the window's place and the plug-in's state, kept by juce::StandaloneFilterWindow.

    juce::PropertiesFile reads it at start-up, and juce::PropertiesFile::saveAsXml passes every
    value in it to juce::parseXML again when it saves; these readers never return from some texts,
    abort on others and take time growing with the square of some counts. The application hands
    it over only through open().
*/
namespace StandaloneSettings
{
    /** Where and how juce::StandaloneFilterApp keeps its settings. */
    juce::PropertiesFile::Options getOptions (const juce::String& applicationName);

    /** True when the framework may read the file: nothing is there, or a regular file of at most
        maxBytes that is empty or holds a PROPERTIES document, as the application writes it, that
        QN::XmlGuard accepts, with at most maxEntries values, each value that starts with markup
        accepted too, an audio setup of at most maxAudioSetupBytes and a plug-in state that
        claims no more bytes than its base64 text can hold. Nothing else is safe: not the
        framework's binary forms (which it reads before XML, unchecked), not any other text, and
        not a FIFO, a device, a folder or a file that can't be read.
    */
    bool isSafeToRead (const juce::File& settings);

    /** Moves a file that is not safe to read aside, whole and whatever it is (a link is moved,
        not what it leads to), as the kit names a copy kept aside: ".damaged" appended, then
        ".damaged (2)", ".damaged (3)"… False only when an unsafe file is still in place.
    */
    bool setAsideIfUnsafe (const juce::File& settings);

    /** The settings to give the framework's window: the file, once it is safe to read or set
        aside; or, when an unsafe file can't be moved, an empty set kept in memory for this run,
        so that the file is neither read nor replaced.
    */
    std::unique_ptr<juce::PropertySet> open (const juce::File& settings, const juce::PropertiesFile::Options& options);

    /** Far more than the audio setup, the window's place and the largest plug-in state the
        processor accepts (64 KiB of XML, in base64).
    */
    constexpr size_t maxBytes = 128 * 1024;

    /** The framework looks each value up among those read before it. */
    constexpr int maxEntries = 256;

    /** The audio setup's channel lists are read into a number one digit at a time, and each digit
        shifts the whole number (juce::BigInteger::parseString).
    */
    constexpr size_t maxAudioSetupBytes = 16 * 1024;
} // namespace StandaloneSettings
