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
        framework's property set keeps them. Repeated keys cost no search, so a file of many
        entries is read in linear time.
    */
    class EntryCollector
    {
    public:
        void add (const juce::String& key, const juce::String& value)
        {
            if (key.isEmpty())
                return;

            if (key.getNumBytesAsUTF8() > (size_t) PreferencesFileFormat::maxKeyLength)
            {
                complete = false;
                return;
            }

            const auto [position, isNew] = positions.try_emplace (comparable (key), pairs.size());

            if (! isNew)
                pairs[position->second].second = value;
            else if (pairs.size() < (size_t) PreferencesFileFormat::maxEntries)
                pairs.emplace_back (key, value);
            else
            {
                positions.erase (position);
                complete = false;
            }
        }

        /** Adds the other's entries whose keys this one does not have. */
        void addMissing (const EntryCollector& other)
        {
            for (const auto& [key, value] : other.pairs)
                if (positions.count (comparable (key)) == 0)
                    add (key, value);
        }

        bool isComplete() const noexcept { return complete; }

        juce::StringPairArray toArray() const
        {
            juce::StringPairArray result (true);

            // Each key is new here, and there are few: the search inside set() stays cheap.
            for (const auto& [key, value] : pairs)
                result.set (key, value);

            return result;
        }

    private:
        // Upper case, as the framework compares names that ignore case.
        static juce::String comparable (const juce::String& key) { return key.toUpperCase(); }

        std::vector<std::pair<juce::String, juce::String>> pairs;
        std::unordered_map<juce::String, size_t> positions;
        bool complete = true;
    };

    //==============================================================================
    void addElement (const juce::XmlElement& e, EntryCollector& entries)
    {
        if (e.getTagName().equalsIgnoreCase (valueTag))
            entries.add (e.getStringAttribute (nameAttribute), PreferencesFileFormat::valueOf (e));
    }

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
    bool readDocument (Cursor p, Cursor end, EntryCollector& entries)
    {
        const auto doc = parseElement (p, end);

        if (doc == nullptr || ! doc->getTagName().equalsIgnoreCase (fileTag))
            return false;

        for (auto* e : doc->getChildIterator())
            addElement (*e, entries);

        return true;
    }

    //==============================================================================
    /** Whether p starts a "VALUE" start tag. */
    bool isValueTag (Cursor p, Cursor end) noexcept
    {
        if (! startsWithIgnoringCase (p, end, "<value"))
            return false;

        p += 6;
        return p != end && (*p == '/' || *p == '>' || *p == ' ' || (*p >= 9 && *p <= 13));
    }

    Cursor skipComment (Cursor p, Cursor end) noexcept
    {
        for (p += 4; p != end; ++p)
            if (startsWithIgnoringCase (p, end, "-->"))
                return p + 3;

        return end;
    }

    /** p points at the '<' of a start tag. Returns its closing '>', or the '<' or end that came
        first because the tag was cut off. A quoted value may hold a '>', but never a '<' (the
        framework writes that as a reference), so a '<' always starts the next tag.
    */
    Cursor endOfStartTag (Cursor p, Cursor end) noexcept
    {
        char quote = 0;

        for (++p; p != end && *p != '<'; ++p)
        {
            if (quote != 0)
            {
                if (*p == quote)
                    quote = 0;
            }
            else if (*p == '"' || *p == '\'')
            {
                quote = *p;
            }
            else if (*p == '>')
            {
                break;
            }
        }

        return p;
    }

    /** Keeps every whole "VALUE" element of a damaged text that no other one holds and that the
        guard lets through.

        One pass that never looks back: each start tag of an element opens it, and the next
        "</VALUE>" closes the one opened last; whatever that held was part of its value and is
        forgotten. An element still open at the end was cut off and holds nothing, so the entries
        after it are kept too, but only for keys that no certain entry has: an entry that may lie
        inside a value never outweighs one that does not. Each element is checked and parsed on
        its own and once, so nothing nested deeper than the guard allows is parsed at all.
    */
    void salvage (Cursor p, Cursor end, EntryCollector& entries)
    {
        struct Span
        {
            Cursor start, end;
        };

        struct OpenElement
        {
            Cursor start;
            size_t firstInside; // the index into found of the first span it holds
        };

        std::vector<Span> found;
        std::vector<OpenElement> open;

        while ((p = std::find (p, end, '<')) != end)
        {
            if (startsWithIgnoringCase (p, end, "<!--"))
            {
                p = skipComment (p, end);
            }
            else if (startsWithIgnoringCase (p, end, "</value>"))
            {
                if (! open.empty())
                {
                    found.resize (open.back().firstInside);
                    found.push_back ({ open.back().start, p + 8 });
                    open.pop_back();
                }

                p += 8;
            }
            else if (isValueTag (p, end))
            {
                const auto tagEnd = endOfStartTag (p, end);

                if (tagEnd == end || *tagEnd == '<')
                {
                    p = tagEnd;
                    continue;
                }

                if (tagEnd[-1] == '/')
                    found.push_back ({ p, tagEnd + 1 });
                else
                    open.push_back ({ p, found.size() });

                p = tagEnd + 1;
            }
            else
            {
                ++p;
            }
        }

        const auto numCertain = open.empty() ? found.size() : open.front().firstInside;
        EntryCollector uncertain;

        for (size_t i = 0; i < found.size(); ++i)
            if (auto e = parseElement (found[i].start, found[i].end))
                addElement (*e, i < numCertain ? entries : uncertain);

        entries.addMissing (uncertain);
    }

    /** Reads a text document, whole or salvaged; false when only a salvage was possible. */
    bool readText (Cursor p, Cursor end, EntryCollector& entries)
    {
        // The framework reads text marked as UTF-16 as such (its writer never makes it).
        juce::MemoryBlock fromUtf16;

        if (end - p >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (p)
                             || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (p)))
        {
            const auto text = juce::String::createStringFromData (p, (int) (end - p));
            fromUtf16.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
            p = static_cast<Cursor> (fromUtf16.getData());
            end = p + fromUtf16.getSize();
        }
        else if (end - p >= 3 && juce::CharPointer_UTF8::isByteOrderMark (p))
        {
            p += 3;
        }

        if (readDocument (p, end, entries))
            return true;

        salvage (p, end, entries);
        return false;
    }

    //==============================================================================
    /** The framework's binary form: an entry count, then each key and value as zero-terminated
        text. False when the count cannot be right: below zero, or more than the data holds.
    */
    bool readBinary (Cursor p, Cursor end, EntryCollector& entries)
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

            entries.add (juce::String::fromUTF8 (p, (int) (keyEnd - p)),
                         juce::String::fromUTF8 (keyEnd + 1, (int) (valueEnd - keyEnd - 1)));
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

    Contents read (const juce::File& file)
    {
        auto found = RegularFile::read (file, maxKeptBytes);
        Contents contents;

        if (found.status == RegularFile::Contents::Status::missing)
            return contents;

        if (found.status == RegularFile::Contents::Status::unreadable)
        {
            contents.status = Contents::Status::unreadable;
            return contents;
        }

        contents = parse (found.bytes.getData(), found.bytes.getSize());
        contents.bytes = std::move (found.bytes);
        return contents;
    }

    Contents parse (const void* data, size_t numBytes)
    {
        using namespace PreferencesFileFormatDetail;

        auto intact = numBytes <= maxFileBytes;
        numBytes = juce::jmin (numBytes, maxFileBytes);

        EntryCollector entries;
        const auto* begin = static_cast<Cursor> (data);
        const auto marker = numBytes >= 4 ? juce::ByteOrder::littleEndianInt (begin) : 0u;

        if (marker == binaryMarker)
        {
            intact = readBinary (begin + 4, begin + numBytes, entries) && intact;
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
            intact = readBinary (plain, plain + plainSize, entries) && unpacked.getSize() <= maxFileBytes && intact;
        }
        else if (numBytes > 0)
        {
            intact = readText (begin, begin + numBytes, entries) && intact;
        }

        Contents contents;
        contents.status = intact && entries.isComplete() ? Contents::Status::intact : Contents::Status::damaged;
        contents.entries = entries.toArray();
        return contents;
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
            if (document.entries.size() >= maxEntries || keys[i].isEmpty() || keys[i].getNumBytesAsUTF8() > (size_t) maxKeyLength)
                continue;

            const auto line = lineFor (keys[i], values[i]);
            const auto lineBytes = line.getNumBytesAsUTF8();

            if (numBytes + lineBytes > maxFileBytes)
                continue;

            numBytes += lineBytes;
            body << line;
            document.entries.set (keys[i], values[i]);
        }

        document.text = header + (document.entries.size() == 0 ? juce::String ("<") + fileTag + "/>" + newLine
                                                               : open + body + close);
        return document;
    }
} // namespace PreferencesFileFormat

} // namespace QN
