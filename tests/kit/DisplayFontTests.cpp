#include <gtest/gtest.h>

#include "PluginProcessor.h"

namespace
{
/** Width in pixels of the first glyph a label draws: from its first inked column to the next
    column without ink. */
int firstGlyphWidth (const juce::Font& font, const juce::String& text, int boxWidth)
{
    juce::Label label;
    label.setFont (font);
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    label.setText (text, juce::dontSendNotification);
    label.setBounds (0, 0, boxWidth, juce::roundToInt (font.getHeight()) + 4);

    juce::Image image (juce::Image::ARGB, label.getWidth(), label.getHeight(), true);
    {
        juce::Graphics g (image);
        label.paintEntireComponent (g, false);
    }

    const auto columnHasInk = [&image] (int x)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 64)
                return true;

        return false;
    };

    int first = 0;
    while (first < image.getWidth() && ! columnHasInk (first))
        ++first;

    int end = first;
    while (end < image.getWidth() && columnHasInk (end))
        ++end;

    return end - first;
}
} // namespace

TEST (DisplayFont, IsTheEmbeddedDaysOneRegular)
{
    const auto font = QN::getFontDaysOne (20.0f);

    EXPECT_EQ (font.getTypefaceName(), "Days One");
    EXPECT_EQ (font.getTypefaceStyle(), "Regular");
    ASSERT_NE (font.getTypefacePtr(), nullptr);
    EXPECT_EQ (font.getTypefacePtr()->getName(), "Days One");

    // The font file is the only embedded resource.
    EXPECT_EQ (BinaryData::namedResourceListSize, 1);
    EXPECT_EQ (BinaryData::DaysOne_400Regular_ttfSize, 63380);
    const auto* header = reinterpret_cast<const unsigned char*> (BinaryData::DaysOne_400Regular_ttf);
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (header), 0x00010000u);
}

TEST (DisplayFont, EachCallSetsTheHeightWithoutChangingEarlierCopies)
{
    const auto first = QN::getFontDaysOne (20.0f);
    const auto second = QN::getFontDaysOne (12.0f);

    EXPECT_FLOAT_EQ (first.getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (second.getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (QN::getFontDaysOne (20.0f).getHeight(), 20.0f);
}

TEST (DisplayFont, EveryCallTurnsOffSidewaysSqueezing)
{
    for (auto height : { 20.0f, 12.0f, 75.0f })
    {
        juce::Font::setDefaultMinimumHorizontalScaleFactor (0.7f);
        QN::getFontDaysOne (height);
        EXPECT_EQ (juce::Font::getDefaultMinimumHorizontalScaleFactor(), 1.0f) << height;
    }
}

TEST (DisplayFont, LabelTextTooWideForItsBoxKeepsItsGlyphWidth)
{
    juce::Font::setDefaultMinimumHorizontalScaleFactor (0.7f);
    const auto font = QN::getFontDaysOne (40.0f);

    // Each case uses its own text, so juce::Graphics::drawFittedText's cache of laid-out text cannot
    // serve an arrangement made under another scale.
    const auto widths = [&font] (const juce::String& text)
    {
        const auto natural = (int) std::ceil (font.getStringWidthFloat (text));
        return std::pair { firstGlyphWidth (font, text, natural + 40),
                           firstGlyphWidth (font, text, natural * 8 / 10) };
    };

    const auto [fullWidth, inNarrowBox] = widths ("M M M M M M M M");
    EXPECT_GT (fullWidth, 20);
    EXPECT_NEAR (inNarrowBox, fullWidth, 1);

    // Control: with the framework's own default the same layout would be squeezed, so the
    // comparison above can tell the two apart.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (0.7f);
    const auto [controlFull, controlNarrow] = widths ("M M M M M M M W");
    EXPECT_LT (controlNarrow, controlFull - 3);

    QN::getFontDaysOne (40.0f);
}
