#pragma once

namespace QN
{

/** The preferences file as the framework's properties files store it: a "PROPERTIES" element
    holding one "VALUE" element per key, with the key in "name" and the text in "val" (or, for a
    value that is itself XML, as a child element). The framework's binary forms are read too.

    Nothing here hands a text to the framework's XML reader before XmlGuard has passed it, and
    reading takes time linear in the file's size: a hand-edited or hostile file must never keep a
    window from opening. What write() makes, parse() reads back whole.
*/
namespace PreferencesFileFormat
{
    /** Bounds far beyond anything the store writes (a handful of short keys). A file past them
        counts as damaged and keeps what lies within them.
    */
    constexpr size_t maxFileBytes = XmlGuard::defaultMaxBytes;
    constexpr int maxEntries = 256;
    constexpr int maxKeyLength = 256;

    /** How much of a damaged file is kept aside: well past the size limit, so that a hand-made
        file that is merely too large is kept whole, while a file grown by accident to gigabytes
        does not fill the disk a second time.
    */
    constexpr size_t maxKeptBytes = 1 << 20;

    struct Contents
    {
        // Key names ignore case, as the store's do.
        juce::StringPairArray entries { true };

        // False when only the good entries of a damaged file were kept.
        bool intact = true;
    };

    /** One entry's value as the framework reads it: a value that is XML is held as the
        entry's child element, anything else in its "val" attribute.
    */
    juce::String valueOf (const juce::XmlElement& entry);

    /** Reads a file's bytes; an empty file is intact and holds nothing. The keys named are kept
        wherever they stand in the file, in the places of other entries past the limit.
    */
    Contents parse (const void* data, size_t numBytes, const juce::StringArray& keysKept = {});

    struct Document
    {
        juce::StringPairArray entries { true }; // what the text holds, as parse() reads it
        juce::String text;
    };

    /** The whole file for a set of entries, within the limits above: the keys named first come
        first, then the others in the set's order; entries that would pass a limit, or whose line
        the reader would refuse, are left out. Each value is written on one line.
    */
    Document write (const juce::StringPairArray& entries, const juce::StringArray& keysFirst = {});
} // namespace PreferencesFileFormat

} // namespace QN
