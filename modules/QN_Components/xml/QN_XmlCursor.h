#pragma once

namespace QN
{

/** Small helpers shared by the kit's scanners of raw XML text (the guard, the preferences
    salvage). They read bytes, never past the end they are given.
*/
namespace XmlCursorDetail
{
    using Cursor = const char*;

    /** Whether the text at p starts with the prefix, in any case; the prefix is in lower case. */
    inline bool startsWithIgnoringCase (Cursor p, Cursor end, const char* lowerCasePrefix) noexcept
    {
        for (; *lowerCasePrefix != 0; ++p, ++lowerCasePrefix)
            if (p == end || juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) *p) != *lowerCasePrefix)
                return false;

        return true;
    }
} // namespace XmlCursorDetail

} // namespace QN
