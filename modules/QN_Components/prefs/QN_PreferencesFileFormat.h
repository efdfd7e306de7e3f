#pragma once

namespace QN
{

/** The preferences file as the framework's properties files store it: a "PROPERTIES" element
    holding one "VALUE" element per key, with the key in "name" and the text in "val" (or, for a
    value that is itself XML, as a child element). The framework's binary forms are read too.

    Nothing here hands a text to the framework's XML reader before XmlGuard has passed it, and
    reading takes time linear in the file's size: a hand-edited or hostile file must never keep a
    window from opening. What write() makes, read() reads back whole.
*/
namespace PreferencesFileFormat
{
    /** Bounds far beyond anything the store writes (a handful of short keys). A file past them
        counts as damaged and keeps what lies within them.
    */
    constexpr size_t maxFileBytes = XmlGuard::defaultMaxBytes;
    constexpr int maxEntries = 256;
    constexpr int maxKeyLength = 256;

    /** How much of a file is kept aside when it is damaged: every file an earlier version read
        whole (it read up to 1 MiB) is kept whole.
    */
    constexpr size_t maxKeptBytes = 1 << 20;

    struct Contents
    {
        enum class Status
        {
            missing,    // no file: no entries, nothing wrong
            intact,     // read as a whole
            damaged,    // only the good entries were kept
            unreadable  // no regular file, or one that could not be read: must not be replaced
        };

        Status status = Status::missing;

        // Key names ignore case, as the store's do.
        juce::StringPairArray entries { true };

        // The file's first maxKeptBytes bytes, as read (set by read() only).
        juce::MemoryBlock bytes;
    };

    /** One entry's value as the framework reads it: a value that is XML is held as the
        entry's child element, anything else in its "val" attribute.
    */
    juce::String valueOf (const juce::XmlElement& entry);

    /** Reads a file (following links as the system does), if it is a regular file. */
    Contents read (const juce::File& file);

    /** Reads a file's bytes; an empty file is intact and holds nothing. */
    Contents parse (const void* data, size_t numBytes);

    struct Document
    {
        juce::StringPairArray entries { true }; // what the text holds
        juce::String text;
    };

    /** The whole file for a set of entries, within the limits above: the keys named first come
        first, then the others in the set's order; entries that would pass a limit are left out.
        Each value is written on one line.
    */
    Document write (const juce::StringPairArray& entries, const juce::StringArray& keysFirst = {});
} // namespace PreferencesFileFormat

} // namespace QN
