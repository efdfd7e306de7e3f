#pragma once

namespace QN
{

/** Decides whether an XML text may be handed to the framework's reader.

    The framework's XML reader never returns from some texts (a processing instruction followed
    by text inside an element), crashes on others (entities declared in a DTD that refer to each
    other) and recurses once per nesting level. The kit's documents (plug-in state, preference
    files) never need any of that, so every text is checked here first and such documents are
    refused as a whole:
    - bytes that are not well-formed UTF-8 (the reader would read past the text's end);
    - a DTD or any other "<!" declaration besides comments and CDATA sections;
    - a processing instruction other than one XML declaration at the very start;
    - an entity reference other than the five predefined ones and numeric character references
      of valid code points;
    - markup inside a tag, an unterminated tag, comment, CDATA section or quoted value;
    - elements nested deeper than maxDepth.

    Time linear in the text's length, no allocation.
*/
struct XmlGuard
{
    static constexpr int maxDepth = 32;

    /** The text ends at numBytes or at its first zero byte, whichever comes first, as it does for
        the framework's reader.
    */
    static bool accepts (const char* utf8, size_t numBytes) noexcept;

    static bool accepts (const juce::String& text) noexcept;

    /** The document element of a text that passes accepts(), or nullptr. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
};

} // namespace QN
