#pragma once

namespace QN
{

/** The text in which a colour is stored in the preferences: lower-case ARGB hexadecimal without
    "#" and without leading zeros, such as "ff474747". Six digits would read back as opaque, so a
    fully transparent colour that would come out as six keeps its "00" alpha digits.
*/
juce::String storedColourText (juce::Colour colour);

/** The colour that a stored text means. Six hexadecimal digits, with or without "#", are an
    opaque RGB colour, as a hand-edited file may hold them; any other text is read as ARGB, so
    whatever storedColourText wrote reads back as the same colour.
*/
juce::Colour colourFromStoredText (const juce::String& text);

} // namespace QN
