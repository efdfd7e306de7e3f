#include "BassMonoButtonLook.h"
#include "MeterTestSupport.h"

using namespace meter_test;

namespace
{
const juce::Colour background { 0xff000000 };

/** Whether any pixel of the area has the colour. */
bool anyPixel (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) == colour)
                return true;

    return false;
}

/** The switch at its size in a 400 × 400 editor: 68 × 40 with strokes 4 wide. */
class BassMonoButtonLookTest : public MeterFixture
{
protected:
    BassMonoButtonLookTest()
    {
        lineWidths.set (4.0f);
        button.setLookAndFeel (&look);
        button.setBounds (0, 0, 68, 40);
    }

    ~BassMonoButtonLookTest() override { button.setLookAndFeel (nullptr); }

    juce::Image render (bool on)
    {
        button.setToggleState (on, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 68, 40, true);
        juce::Graphics g (image);
        look.drawToggleButton (g, button, false, false);
        return image;
    }

    BassMonoButtonLook look { processor, lineWidths };
    juce::ToggleButton button;
};
} // namespace

TEST_F (BassMonoButtonLookTest, OnFillsTheBoxWithTheAccentAndWritesInTheBackground)
{
    const auto image = render (true);

    EXPECT_EQ (image.getPixelAt (8, 20), accent);   // inside the box, left of the words
    EXPECT_EQ (image.getPixelAt (34, 1), text);     // the outline, centred on the box's edge
    EXPECT_EQ (image.getPixelAt (0, 39).getAlpha(), 0);  // outside the rounded corner
    EXPECT_TRUE (anyPixel (image, { 12, 6, 44, 28 }, background)); // the words
}

TEST_F (BassMonoButtonLookTest, OffDrawsOnlyWordsAndOutlineInTheTextColour)
{
    const auto image = render (false);

    EXPECT_EQ (image.getPixelAt (8, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (34, 1), text);
    EXPECT_TRUE (anyPixel (image, { 12, 6, 44, 28 }, text));
    EXPECT_FALSE (anyPixel (image, image.getBounds(), accent));
}

TEST_F (BassMonoButtonLookTest, TwoCentredLinesOneFontHeightApart)
{
    const auto image = render (false);

    // Rows that hold ink: the first line's baseline is at 17 and the font is 14.4 high, so the
    // first word sits above 18 and the second one font height lower.
    auto rowHasInk = [&] (int y)
    {
        for (int x = 6; x < 62; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
                return true;
        return false;
    };

    EXPECT_TRUE (rowHasInk (12));
    EXPECT_TRUE (rowHasInk (27));
    EXPECT_FALSE (rowHasInk (19)); // the gap between the two lines

    // Centred within the 64-pixel box: as much room left of the ink as right of it.
    int first = 68, last = -1;

    for (int y = 6; y < 34; ++y)
        for (int x = 6; x < 62; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
            {
                first = juce::jmin (first, x);
                last = juce::jmax (last, x);
            }

    EXPECT_NEAR (first - 2, 66 - last - 1, 3);
}

TEST_F (BassMonoButtonLookTest, FollowsTheThemeAtEveryPaint)
{
    render (true);
    processor.themeManager.themes.back().accent = juce::Colour (0xff00ffff);
    EXPECT_EQ (render (true).getPixelAt (8, 20), juce::Colour (0xff00ffff));
}
