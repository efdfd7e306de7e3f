namespace QN
{

namespace PreferencesFileFormatDetail
{
    using XmlCursorDetail::Cursor;
    using XmlCursorDetail::startsWithIgnoringCase;

    // Same element names, attributes, layout and binary markers as the framework's properties files.
    constexpr const char* fileTag = "PROPERTIES";
    constexpr const char* valueTag = "VALUE";
    constexpr const char* nameAttribute = "name";
    constexpr const char* valueAttribute = "val";
    constexpr const char* newLine = "\r\n";

    const auto binaryMarker = (juce::uint32) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P');
    const auto compressedMarker = (juce::uint32) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P');

    static_assert (PreferencesFileFormat::maxKeptBytes > PreferencesFileFormat::maxFileBytes,
                   "a file past the size limit must be told from one at it");

    //==============================================================================
    /** Entries in the order they first appear, the last value of a key winning, as the
        framework's property set keeps them, within the format's limits.

        The owner's keys are kept wherever they stand: a save writes them first, but a file
        written by anything else may hold any number of other entries before them.
    */
    struct Collected
    {
        explicit Collected (juce::StringArray keys = {}) : keysKept (std::move (keys)) {}

        const juce::StringArray keysKept;
        juce::StringPairArray entries { true };
        bool complete = true;

        void add (const juce::String& key, const juce::String& value)
        {
            if (key.isEmpty())
                return;

            if (key.getNumBytesAsUTF8() > (size_t) PreferencesFileFormat::maxKeyLength
                || (entries.size() >= PreferencesFileFormat::maxEntries && ! entries.containsKey (key)
                    && ! keysKept.contains (key, true)))
                complete = false;
            else
                entries.set (key, value);
        }

        void add (const juce::XmlElement& e)
        {
            if (e.getTagName().equalsIgnoreCase (valueTag))
                add (e.getStringAttribute (nameAttribute), PreferencesFileFormat::valueOf (e));
        }

        /** Once all is read: the owner's keys take the places of the last other entries. */
        void keepWithinLimit()
        {
            for (int i = entries.size(); --i >= 0 && entries.size() > PreferencesFileFormat::maxEntries;)
            {
                if (! keysKept.contains (entries.getAllKeys()[i], true))
                {
                    entries.remove (i);
                    complete = false;
                }
            }
        }
    };

    /** The element of raw bytes that the guard lets through, or nullptr. The guard checks the
        bytes themselves, so text that is not UTF-8 is refused, never decoded as something else,
        and a zero byte, which would end the text early for the framework, refuses it too.
    */
    std::unique_ptr<juce::XmlElement> parseElement (Cursor p, Cursor end)
    {
        const auto numBytes = (size_t) (end - p);

        if (std::memchr (p, 0, numBytes) != nullptr || ! XmlGuard::accepts (p, numBytes, PreferencesFileFormat::maxFileBytes))
            return {};

        return juce::parseXML (juce::String::fromUTF8 (p, (int) numBytes));
    }

    /** False unless the text is a whole properties document that the guard lets through. */
    bool readDocument (Cursor p, Cursor end, Collected& collected)
    {
        const auto doc = parseElement (p, end);

        if (doc == nullptr || ! doc->getTagName().equalsIgnoreCase (fileTag))
            return false;

        for (auto* e : doc->getChildIterator())
            collected.add (*e);

        return true;
    }

    //==============================================================================
    bool isValueStart (Cursor p, Cursor end) noexcept
    {
        return startsWithIgnoringCase (p, end, "<value") && (p + 6 == end || ! XmlGuardDetail::isNameCharacter (p[6]));
    }

    /** Keeps every whole "VALUE" element of a damaged text that no other one holds and that the
        guard lets through. Comments and CDATA sections are skipped, as the framework skips them,
        with the guard's own scanning of tags and sections.

        One pass that never looks back: each start tag of an element opens it, and the next
        "</VALUE>" closes the one opened last; whatever that held was part of its value and is
        forgotten. An element still open at the end was cut off and holds nothing, so the entries
        after it are kept too, but only for keys that no certain entry has: an entry that may lie
        inside a value never outweighs one that does not. Each element is checked and parsed on
        its own and once, so nothing nested deeper than the guard allows is parsed at all.
    */
    void salvage (Cursor p, Cursor end, Collected& collected)
    {
        using namespace XmlGuardDetail;

        struct Span
        {
            Cursor start, end;
        };

        std::vector<Span> found;
        std::vector<std::pair<Cursor, size_t>> open; // each open element's start, and how many spans came before it

        while ((p = std::find (p, end, '<')) != end)
        {
            auto selfClosing = false;
            Cursor next = nullptr;

            // Each element found is checked whole by the guard before it is read, budget and all.
            auto budget = XmlGuard::maxQuotedValueWork;

            if (startsWith (p, end, "<!--"))
            {
                next = skipPast (p + 4, end, "-->");
            }
            else if (startsWith (p, end, "<![CDATA["))
            {
                next = skipPast (p + 9, end, "]]>");
            }
            else if (startsWithIgnoringCase (p, end, "</value>"))
            {
                if (! open.empty())
                {
                    found.resize (open.back().second);
                    found.push_back ({ open.back().first, p + 8 });
                    open.pop_back();
                }

                next = p + 8;
            }
            else if (isValueStart (p, end) && (next = skipStartTag (p, end, selfClosing, budget)) != nullptr)
            {
                if (selfClosing)
                    found.push_back ({ p, next });
                else
                    open.emplace_back (p, found.size());
            }
            else
            {
                next = p + 1;
            }

            // A comment or section that never ends hides the rest of the text.
            p = next != nullptr ? next : end;
        }

        const auto numCertain = open.empty() ? found.size() : open.front().second;
        Collected uncertain (collected.keysKept);

        for (size_t i = 0; i < found.size(); ++i)
            if (auto e = parseElement (found[i].start, found[i].end))
                (i < numCertain ? collected : uncertain).add (*e);

        for (int i = 0; i < uncertain.entries.size(); ++i)
            if (! collected.entries.containsKey (uncertain.entries.getAllKeys()[i]))
                collected.add (uncertain.entries.getAllKeys()[i], uncertain.entries.getAllValues()[i]);
    }

    /** The text of a file that starts with a UTF-16 byte-order mark, as UTF-8. A pair of
        surrogates is the one character it stands for (juce::String::createStringFromData takes
        each unit alone); a lone one stays as it is, for the guard to refuse.
    */
    void decodeUtf16 (Cursor p, Cursor end, juce::MemoryOutputStream& utf8)
    {
        const auto bigEndian = juce::CharPointer_UTF16::isByteOrderMarkBigEndian (p);
        const auto unitAt = [bigEndian] (Cursor q)
        {
            return (juce::uint32) (bigEndian ? juce::ByteOrder::bigEndianShort (q) : juce::ByteOrder::littleEndianShort (q));
        };

        for (p += 2; end - p >= 2; p += 2)
        {
            auto c = unitAt (p);

            if (c >= 0xd800 && c < 0xdc00 && end - p >= 4 && unitAt (p + 2) >= 0xdc00 && unitAt (p + 2) < 0xe000)
            {
                c = 0x10000 + ((c - 0xd800) << 10) + (unitAt (p + 2) - 0xdc00);
                p += 2;
            }

            utf8.appendUTF8Char ((juce::juce_wchar) c);
        }
    }

    /** Reads a text document, whole or salvaged; false when only a salvage was possible. */
    bool readText (Cursor p, Cursor end, Collected& collected)
    {
        // The framework reads text marked as UTF-16 as such (its writer never makes it).
        juce::MemoryOutputStream decoded;

        if (end - p >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (p)
                             || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (p)))
        {
            decodeUtf16 (p, end, decoded);
            p = static_cast<Cursor> (decoded.getData());
            end = p + decoded.getDataSize();
        }
        else if (end - p >= 3 && juce::CharPointer_UTF8::isByteOrderMark (p))
        {
            p += 3;
        }

        if (readDocument (p, end, collected))
            return true;

        salvage (p, end, collected);
        return false;
    }

    //==============================================================================
    /** The framework's binary form: an entry count, then each key and value as zero-terminated
        text. False when the count cannot be right: below zero, or more than the data holds.
    */
    bool readBinary (Cursor p, Cursor end, Collected& collected)
    {
        if (end - p < 4)
            return false;

        const auto numValues = (int) juce::ByteOrder::littleEndianInt (p);
        p += 4;

        if (numValues < 0)
            return false;

        for (int i = 0; i < numValues; ++i)
        {
            const auto* keyEnd = static_cast<Cursor> (std::memchr (p, 0, (size_t) (end - p)));

            if (keyEnd == nullptr)
                return false;

            const auto* valueEnd = static_cast<Cursor> (std::memchr (keyEnd + 1, 0, (size_t) (end - keyEnd - 1)));

            if (valueEnd == nullptr)
                return false;

            // Checked as the guard checks the text form: juce::String would take a lone surrogate
            // as it is, and a save would write it as a reference the guard refuses.
            if (XmlGuardDetail::isValidUtf8 (p, keyEnd) && XmlGuardDetail::isValidUtf8 (keyEnd + 1, valueEnd))
                collected.add (juce::String::fromUTF8 (p, (int) (keyEnd - p)),
                               juce::String::fromUTF8 (keyEnd + 1, (int) (valueEnd - keyEnd - 1)));
            else
                collected.complete = false;

            p = valueEnd + 1;
        }

        return true;
    }

    //==============================================================================
    int depthOf (const juce::XmlElement& e)
    {
        int deepest = 0;

        for (auto* child : e.getChildIterator())
            if (! child->isTextElement())
                deepest = juce::jmax (deepest, depthOf (*child));

        return deepest + 1;
    }

    /** A value that is itself XML is stored as such, as the framework does, as long as the file
        stays within what the guard reads back; anything else is stored as text.
    */
    std::unique_ptr<juce::XmlElement> valueAsElement (const juce::String& value)
    {
        auto e = XmlGuard::parse (value, PreferencesFileFormat::maxFileBytes);

        // The guard only passes texts of bounded depth, so depthOf's recursion is bounded too.
        if (e != nullptr && depthOf (*e) > XmlGuard::maxDepth - 2)
            return {};

        return e;
    }

    /** One entry's line. The framework indents a value that is XML by its depth, which can make
        a file several times larger than its values; here each entry stays on one line.
    */
    juce::String lineFor (const juce::String& key, const juce::String& value)
    {
        juce::XmlElement e (valueTag);
        e.setAttribute (nameAttribute, key);

        if (auto child = valueAsElement (value))
            e.addChildElement (child.release());
        else
            e.setAttribute (valueAttribute, value);

        return "  " + e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) + newLine;
    }

    /** The entry that the reader takes from a line, or nothing where it would refuse the line. */
    juce::StringPairArray entryReadFrom (const juce::String& line)
    {
        Collected one;

        if (auto e = parseElement (line.toRawUTF8(), line.toRawUTF8() + line.getNumBytesAsUTF8()))
            one.add (*e);

        return one.entries;
    }
} // namespace PreferencesFileFormatDetail

//==============================================================================
namespace PreferencesFileFormat
{
    juce::String valueOf (const juce::XmlElement& entry)
    {
        if (auto* child = entry.getFirstChildElement())
            return child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

        return entry.getStringAttribute (PreferencesFileFormatDetail::valueAttribute);
    }

    Contents parse (const void* data, size_t numBytes, const juce::StringArray& keysKept)
    {
        using namespace PreferencesFileFormatDetail;

        auto intact = numBytes <= maxFileBytes;
        numBytes = juce::jmin (numBytes, maxFileBytes);

        Collected collected (keysKept);
        const auto* begin = static_cast<Cursor> (data);
        const auto marker = numBytes >= 4 ? juce::ByteOrder::littleEndianInt (begin) : 0u;

        if (marker == binaryMarker)
        {
            intact = readBinary (begin + 4, begin + numBytes, collected) && intact;
        }
        else if (marker == compressedMarker)
        {
            // A few bytes can unpack to gigabytes, so unpacking stops at the size limit.
            juce::MemoryInputStream packed (begin + 4, numBytes - 4, false);
            juce::GZIPDecompressorInputStream unpacking (packed);
            juce::MemoryBlock unpacked;
            unpacking.readIntoMemoryBlock (unpacked, (juce::pointer_sized_int) maxFileBytes + 1);

            const auto* plain = static_cast<Cursor> (unpacked.getData());
            const auto plainSize = juce::jmin (unpacked.getSize(), maxFileBytes);
            intact = readBinary (plain, plain + plainSize, collected) && unpacked.getSize() <= maxFileBytes && intact;
        }
        else if (numBytes > 0)
        {
            intact = readText (begin, begin + numBytes, collected) && intact;
        }

        collected.keepWithinLimit();
        return { collected.entries, intact && collected.complete };
    }

    Document write (const juce::StringPairArray& entries, const juce::StringArray& keysFirst)
    {
        using namespace PreferencesFileFormatDetail;

        const auto& keys = entries.getAllKeys();
        const auto& values = entries.getAllValues();

        // The named keys first, so that no other entry can take their room.
        std::vector<int> order;

        for (const auto named : { true, false })
            for (int i = 0; i < keys.size(); ++i)
                if (keysFirst.contains (keys[i], true) == named)
                    order.push_back (i);

        const auto header = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + newLine + newLine;
        const auto open = juce::String ("<") + fileTag + ">" + newLine;
        const auto close = juce::String ("</") + fileTag + ">" + newLine;

        Document document;
        juce::String body;
        auto numBytes = header.getNumBytesAsUTF8() + open.getNumBytesAsUTF8() + close.getNumBytesAsUTF8();

        for (const auto i : order)
        {
            if (document.entries.size() >= maxEntries)
                continue;

            const auto line = lineFor (keys[i], values[i]);
            const auto lineBytes = line.getNumBytesAsUTF8();

            if (numBytes + lineBytes > maxFileBytes)
                continue;

            // Each line is read back as the reader reads it: a key or value may hold what the
            // guard refuses (a lone surrogate), and a value that is XML reads back in the
            // framework's own spelling, which is what the file then holds.
            const auto read = entryReadFrom (line);

            if (read.size() != 1)
                continue;

            numBytes += lineBytes;
            body << line;
            document.entries.set (read.getAllKeys()[0], read.getAllValues()[0]);
        }

        document.text = header + (document.entries.size() == 0 ? juce::String ("<") + fileTag + "/>" + newLine
                                                               : open + body + close);
        return document;
    }
} // namespace PreferencesFileFormat

} // namespace QN
