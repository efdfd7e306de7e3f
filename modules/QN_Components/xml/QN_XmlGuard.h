#pragma once

namespace QN
{

/** Decides whether an XML text may be handed to juce::XmlDocument, the reader behind
    juce::parseXML and juce::AudioProcessor::getXmlFromBinary.

    juce::XmlDocument never returns from some texts (a processing instruction followed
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
    - a numeric reference with more digits than the framework reads (it would read another
      character than the one checked);
    - elements nested deeper than maxDepth;
    - attribute values that would take the reader more than maxQuotedValueWork;
    - a text longer than the caller's byte limit.

    Time linear in the text's length, no allocation.
*/
struct XmlGuard
{
    static constexpr int maxDepth = 32;

    /** The kit's texts are a few hundred bytes. juce::XmlDocument takes time that grows
        faster than the text with the references in one value and with distinct names, so texts
        far beyond what the kit writes are refused before they can stall a host.
    */
    static constexpr size_t defaultMaxBytes = 64 * 1024;

    /** The framework's reader builds an attribute's value one reference or run of text between
        references at a time, and each append (String::appendCharPointer) measures and mostly
        copies everything the value holds so far: its time grows with the references in a value
        times the value's length. The guard adds up, over every such append in the text, the
        bytes the value holds before it, and refuses a text whose sum passes this.

        No text within defaultMaxBytes can pass it (the most is reached by three eighths of plain
        text followed by "x&lt;" repeated, just under defaultMaxBytes squared over 8), so a larger
        byte limit lets a caller take longer texts but none that costs the reader more here.
    */
    static constexpr juce::uint64 maxQuotedValueWork = (juce::uint64) defaultMaxBytes * defaultMaxBytes / 8;

    /** The text ends at numBytes or at its first zero byte, whichever comes first, as it does for
        juce::XmlDocument; a text longer than maxBytes is refused.
    */
    static bool accepts (const char* utf8, size_t numBytes, size_t maxBytes = defaultMaxBytes) noexcept;

    static bool accepts (const juce::String& text, size_t maxBytes = defaultMaxBytes) noexcept;

    /** accepts() for the text inside the framework's binary XML envelope (as written by
        juce::AudioProcessor::copyXmlToBinary): the one that getXmlFromBinary() would parse.
        Data too short to hold any text is accepted, as getXmlFromBinary() refuses it unparsed.
    */
    static bool acceptsBinaryEnvelope (const void* data, int sizeInBytes, size_t maxBytes = defaultMaxBytes) noexcept;

    /** The document element of a text that passes accepts(), or nullptr. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, size_t maxBytes = defaultMaxBytes);
};

} // namespace QN
