/*
 * Turns colours into the stored hexadecimal text and back, padding where six digits would lose
 * transparency.
 */
namespace QN
{

juce::String storedColourText (juce::Colour colour)
{
    auto text = juce::String::toHexString (colour.getARGB());

    // 0x00123456 would give "123456", which reads back opaque.
    if (text.length() == 6)
        text = "00" + text;

    return text;
}

juce::Colour colourFromStoredText (const juce::String& text)
{
    const auto colour = juce::Colour::fromString (text);
    const auto digits = text.retainCharacters ("0123456789abcdefABCDEF").length();
    return digits == 6 ? colour.withAlpha ((juce::uint8) 0xff) : colour;
}

} // namespace QN
