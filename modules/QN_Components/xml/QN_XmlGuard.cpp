namespace QN
{

namespace XmlGuardDetail
{
    using XmlCursorDetail::Cursor;
    using XmlCursorDetail::startsWithIgnoringCase;

    bool startsWith (Cursor p, Cursor end, const char* prefix) noexcept
    {
        for (; *prefix != 0; ++p, ++prefix)
            if (p == end || *p != *prefix)
                return false;

        return true;
    }

    /** Just past the first occurrence of the terminator at or after p, or nullptr. */
    Cursor skipPast (Cursor p, Cursor end, const char* terminator) noexcept
    {
        for (; p != end; ++p)
            if (startsWith (p, end, terminator))
                return p + std::strlen (terminator);

        return nullptr;
    }

    /** Well-formed UTF-8 throughout. juce::XmlDocument reads through juce::CharPointer_UTF8,
        which steps over the continuation bytes that a lead byte announces without checking them,
        so a lead byte at the end of a text makes it read past the text's end.
    */
    bool isValidUtf8 (Cursor p, Cursor end) noexcept
    {
        while (p != end)
        {
            const auto lead = (unsigned char) *p++;

            if (lead < 0x80)
                continue;

            int numContinuations = 0;
            unsigned char low = 0x80, high = 0xbf; // the range of the first continuation byte

            if (lead >= 0xc2 && lead <= 0xdf)       numContinuations = 1;
            else if (lead == 0xe0)                  { numContinuations = 2; low = 0xa0; }
            else if (lead == 0xed)                  { numContinuations = 2; high = 0x9f; }
            else if (lead >= 0xe1 && lead <= 0xef)  numContinuations = 2;
            else if (lead == 0xf0)                  { numContinuations = 3; low = 0x90; }
            else if (lead == 0xf4)                  { numContinuations = 3; high = 0x8f; }
            else if (lead >= 0xf1 && lead <= 0xf3)  numContinuations = 3;
            else                                    return false;

            for (int i = 0; i < numContinuations; ++i, ++p)
            {
                if (p == end)
                    return false;

                const auto c = (unsigned char) *p;

                if (c < (i == 0 ? low : 0x80) || c > (i == 0 ? high : 0xbf))
                    return false;
            }
        }

        return true;
    }

    // As juce::CharacterFunctions::isWhitespace counts it for juce::XmlDocument.
    bool isWhitespace (char c) noexcept
    {
        return c == ' ' || (c >= 9 && c <= 13);
    }

    /** p points at '&'. Just past a predefined or numeric reference, or nullptr for anything
        else; numBytes tells how many bytes of UTF-8 the reference stands for.
    */
    Cursor skipReference (Cursor p, Cursor end, size_t& numBytes) noexcept
    {
        ++p;
        numBytes = 1;

        for (auto* name : { "amp;", "lt;", "gt;", "quot;", "apos;" })
            if (startsWithIgnoringCase (p, end, name))
                return p + std::strlen (name);

        if (p == end || *p != '#')
            return nullptr;

        ++p;
        const auto hex = p != end && (*p == 'x' || *p == 'X');

        if (hex)
            ++p;

        // juce::XmlDocument::readEntity reads at most 8 hex digits and then carries on, so a longer
        // reference would reach it as another character than the one checked here.
        const auto maxDigits = hex ? 8 : 10;
        juce::uint32 codePoint = 0;
        int numDigits = 0;

        for (; p != end && *p != ';'; ++p)
        {
            const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p)
                                   : (*p >= '0' && *p <= '9' ? *p - '0' : -1);

            if (digit < 0 || ++numDigits > maxDigits)
                return nullptr;

            codePoint = codePoint * (hex ? 16u : 10u) + (juce::uint32) digit;

            if (codePoint > 0x10ffff)
                return nullptr;
        }

        const auto valid = numDigits > 0 && codePoint != 0 && (codePoint < 0xd800 || codePoint > 0xdfff);
        numBytes = codePoint < 0x80 ? 1 : (codePoint < 0x800 ? 2 : (codePoint < 0x10000 ? 3 : 4));
        return (p != end && valid) ? p + 1 : nullptr;
    }

    /** p points at an opening quote. Just past the closing one, or nullptr; nullptr too when
        reading the value would take more than what is left of the budget (see maxQuotedValueWork).
    */
    Cursor skipQuotedValue (Cursor p, Cursor end, juce::uint64& budget) noexcept
    {
        const auto quote = *p++;
        juce::uint64 numValueBytes = 0;

        // One step per reference and per run of text between them, as the framework's reader
        // appends them to the value.
        while (p != end && *p != quote)
        {
            if (numValueBytes > budget)
                return nullptr;

            budget -= numValueBytes;

            if (*p == '&')
            {
                size_t numReferenceBytes = 0;

                if ((p = skipReference (p, end, numReferenceBytes)) == nullptr)
                    return nullptr;

                numValueBytes += numReferenceBytes;
            }
            else
            {
                const auto start = p;

                while (p != end && *p != quote && *p != '&')
                    ++p;

                numValueBytes += (juce::uint64) (p - start);
            }
        }

        return p != end ? p + 1 : nullptr;
    }

    bool isNameCharacter (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    Cursor skipWhitespace (Cursor p, Cursor end) noexcept
    {
        while (p != end && isWhitespace (*p))
            ++p;

        return p;
    }

    Cursor skipName (Cursor p, Cursor end) noexcept
    {
        const auto start = p;

        while (p != end && isNameCharacter (*p))
            ++p;

        return p != start ? p : nullptr;
    }

    /** p points at the '<' of a start tag. Just past its end, or nullptr; selfClosing tells "/>".

        Attributes are read exactly as juce::XmlDocument reads them (name, '=', quoted value): a
        quote anywhere else would make this pass skip text that juce::XmlDocument reads as markup.
    */
    Cursor skipStartTag (Cursor p, Cursor end, bool& selfClosing, juce::uint64& budget) noexcept
    {
        if ((p = skipName (skipWhitespace (p + 1, end), end)) == nullptr)
            return nullptr;

        for (;;)
        {
            p = skipWhitespace (p, end);

            if (p == end)
                return nullptr;

            if (*p == '>')
                return p + 1;

            if (startsWith (p, end, "/>"))
            {
                selfClosing = true;
                return p + 2;
            }

            if ((p = skipName (p, end)) == nullptr)
                return nullptr;

            p = skipWhitespace (p, end);

            if (p == end || *p != '=')
                return nullptr;

            p = skipWhitespace (p + 1, end);

            if (p == end || (*p != '"' && *p != '\''))
                return nullptr;

            if ((p = skipQuotedValue (p, end, budget)) == nullptr)
                return nullptr;
        }
    }
} // namespace XmlGuardDetail

//==============================================================================
bool XmlGuard::accepts (const char* utf8, size_t numBytes, size_t maxBytes) noexcept
{
    using namespace XmlGuardDetail;

    if (utf8 == nullptr)
        return true;

    Cursor p = utf8;
    const auto* zero = std::memchr (utf8, 0, numBytes);
    const Cursor end = zero != nullptr ? static_cast<Cursor> (zero) : utf8 + numBytes;

    if ((size_t) (end - p) > maxBytes)
        return false;

    if (! isValidUtf8 (p, end))
        return false;

    if (startsWith (p, end, "\xef\xbb\xbf"))
        p += 3;

    p = skipWhitespace (p, end);

    // The only processing instruction allowed is the declaration, before anything but whitespace.
    if (startsWith (p, end, "<?xml") && p + 5 != end && (isWhitespace (p[5]) || p[5] == '?'))
        if ((p = skipPast (p + 5, end, "?>")) == nullptr)
            return false;

    int depth = 0;
    auto budget = maxQuotedValueWork;

    while (p != end)
    {
        const auto c = *p;

        if (c == '&')
        {
            size_t numReferenceBytes = 0;

            if ((p = skipReference (p, end, numReferenceBytes)) == nullptr)
                return false;

            continue;
        }

        if (c != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, end, "<!--"))
            p = skipPast (p + 4, end, "-->");
        else if (startsWith (p, end, "<![CDATA["))
            p = skipPast (p + 9, end, "]]>");
        else if (startsWith (p, end, "<!") || startsWith (p, end, "<?"))
            return false;
        else if (startsWith (p, end, "</"))
        {
            depth = juce::jmax (0, depth - 1);
            p = skipPast (p + 2, end, ">");
        }
        else
        {
            if (++depth > maxDepth)
                return false;

            bool selfClosing = false;
            p = skipStartTag (p, end, selfClosing, budget);

            if (selfClosing)
                --depth;
        }

        if (p == nullptr)
            return false;
    }

    return true;
}

bool XmlGuard::accepts (const juce::String& text, size_t maxBytes) noexcept
{
    return accepts (text.toRawUTF8(), text.getNumBytesAsUTF8(), maxBytes);
}

bool XmlGuard::acceptsBinaryEnvelope (const void* data, int sizeInBytes, size_t maxBytes) noexcept
{
    if (data == nullptr || sizeInBytes <= 8)
        return true;

    // The text getXmlFromBinary() would parse: the length field, limited to the bytes present.
    const auto* bytes = static_cast<const char*> (data);
    const auto lengthField = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto length = juce::jmax (0, juce::jmin (lengthField, sizeInBytes - 8));

    return accepts (bytes + 8, (size_t) length, maxBytes);
}

std::unique_ptr<juce::XmlElement> XmlGuard::parse (const juce::String& text, size_t maxBytes)
{
    if (! accepts (text, maxBytes))
        return {};

    return juce::parseXML (text);
}

} // namespace QN
