#pragma once

namespace QN
{

/** Whether a text in the framework's base64 form, "<size>.<characters>" as
    juce::MemoryBlock::toBase64Encoding writes it, can hold the size it claims.

    juce::MemoryBlock::fromBase64Encoding sets aside as many bytes as the size says before it
    decodes, so a negative or impossible size from a file or a host throws std::bad_alloc. Each
    character after the dot carries six bits at most. The size is read as the decoder reads it; a
    text without a dot is no such form, and the decoder refuses it by itself.
*/
inline bool base64SizeFits (const juce::String& text) noexcept
{
    const auto dot = text.indexOfChar ('.');

    if (dot < 0)
        return true;

    const auto claimed = (juce::int64) text.substring (0, dot).getIntValue();
    const auto numCharacters = (juce::int64) (text.length() - dot - 1);

    return claimed >= 0 && claimed * 4 <= numCharacters * 3;
}

} // namespace QN
