#pragma once

#include <BinaryData.h>

namespace QN
{

/** The embedded "Days One" font at the given height. Internal linkage on purpose: each
    translation unit parses the typeface once and keeps its own font, whose height every call
    changes, so callers copy the result rather than keep a reference. Every call also turns
    off the sideways squeezing of fitted text (juce::Font::setDefaultMinimumHorizontalScaleFactor).
*/
static inline juce::Font getFontDaysOne (float height)
{
    static juce::Font font (juce::Typeface::createSystemTypefaceFor (BinaryData::DaysOne_400Regular_ttf,
                                                                      (size_t) BinaryData::DaysOne_400Regular_ttfSize));
    font.setHeight (height);
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);
    return font;
}

} // namespace QN
