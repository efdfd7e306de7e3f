/*
 * Renders the rotary knob look and the letter toggle look into images and probes pixels against
 * geometry worked out in knob units. The knob fixture draws at a scale factor, and the helpers
 * read pixels back by unscaled coordinates. The toggle tests paint real buttons with the look
 * attached and compare the result against a reference drawing. A final test checks that the
 * bass-mono button's look leaves every pixel empty.
 */
#include "PanelTestSupport.h"
#include "LetterButtonLook.h"
#include "RotarySlidersLook.h"
#include "SideSettings.h"

using namespace meter_test;
using namespace panel_test;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// The sweep runs 1.6 pi clockwise through straight up, so halfway is 2 pi and the gap lies at the
// bottom.
constexpr float startAngle = 1.2f * pi;
constexpr float endAngle = 2.8f * pi;

class KnobLookTest : public MeterFixture
{
protected:
    KnobLookTest() { lineWidths.set (1.0f); }

    /** The image reaches below the knob, because a wide knob's text hangs below its bounds. */
    juce::Image draw (int width, int height, float position, int scale = 8)
    {
        // Ten extra unscaled rows leave room for text that hangs below a wide knob. The image
        // starts cleared to transparent.
        juce::Image image (juce::Image::ARGB, width * scale, (height + 10) * scale, true);
        juce::Graphics g (image);
        // Drawing happens in knob units, while every unit covers scale × scale pixels, which gives
        // sub-pixel precision to the probes.
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        look.drawRotarySlider (g, 0, 0, width, height, position, startAngle, endAngle, slider);
        return image;
    }

    RotarySlidersLook look { processor, lineWidths };
    juce::Slider slider;
};

// Expected ring radius, centre and text baseline in unscaled pixels for a knob of the given size.
struct KnobGeometry
{
    int width, height;
    float radius, cx, cy;
    int baseline;
};
} // namespace

//==============================================================================
TEST_F (KnobLookTest, RingPointerAndTextFollowTheKnobsSize)
{
    constexpr int scale = 8;

    // Both knobs take the diameter from their smaller side: 60 / 1.92 = 31.25.
    const KnobGeometry knobs[] = { { 60, 80, 15.625f, 30.0f, 34.783f, 71 },
                                   { 80, 60, 15.625f, 40.0f, 26.087f, 62 } };

    look.labelFunction = [] (juce::String& text) { text = "HP"; };

    for (const auto& k : knobs)
    {
        const auto image = draw (k.width, k.height, 0.5f, scale);

        // The ring: on the circle, not inside it (away from the pointer) or outside it.
        for (const auto direction : { -1.0f, 1.0f })
        {
            // Probes 2 units inside and outside the ring at its left and right points; the probe
            // at the ring itself must hit the stroke.
            EXPECT_TRUE (isText (pixelAt (image, k.cx + direction * k.radius, k.cy, scale))) << k.width;
            EXPECT_FALSE (isText (pixelAt (image, k.cx + direction * (k.radius - 2.0f), k.cy, scale))) << k.width;
            EXPECT_FALSE (isText (pixelAt (image, k.cx + direction * (k.radius + 2.0f), k.cy, scale))) << k.width;
        }

        // The lowest point lies in the sweep's gap and is still drawn, so the ring is a whole
        // circle.
        EXPECT_TRUE (isText (pixelAt (image, k.cx, k.cy + k.radius, scale))) << k.width;

        // Halfway, the pointer runs straight up from the centre.
        EXPECT_TRUE (isText (pixelAt (image, k.cx, k.cy - 0.5f * k.radius, scale))) << k.width;
        // Nothing below the centre, so the pointer runs one way only.
        EXPECT_FALSE (isText (pixelAt (image, k.cx, k.cy + 0.5f * k.radius, scale))) << k.width;

        // The text below the ring: capitals sit on the baseline, centred on the ring's centre.
        const auto belowRing = juce::Rectangle<int> (0, (int) ((k.cy + k.radius + 2.0f) * scale), image.getWidth(), image.getHeight())
                                   .getIntersection (image.getBounds());
        const auto text = boundsWhere (image, isText, scale, belowRing);

        ASSERT_FALSE (text.isEmpty()) << k.width;
        EXPECT_NEAR (text.getBottom(), (float) k.baseline, 0.75f) << k.width;
        EXPECT_NEAR (text.getCentreX(), k.cx, 1.0f) << k.width;

        // Capitals of a 31.25 / 1.65 = 18.94 font.
        EXPECT_GT (text.getHeight(), 0.5f * 18.94f) << k.width;
        EXPECT_LT (text.getHeight(), 18.94f) << k.width;
    }
}

TEST_F (KnobLookTest, PointerTurnsClockwiseFromStartToEndAngle)
{
    constexpr int scale = 8;
    const auto cx = 30.0f, cy = 34.783f, radius = 15.625f;

    struct Case
    {
        float position, angle;
    };

    // 1.2 pi points down and to the left, 2 pi straight up, 2.8 pi down and to the right.
    for (const auto& c : { Case { 0.0f, startAngle }, Case { 0.5f, 2.0f * pi }, Case { 1.0f, endAngle } })
    {
        const auto image = draw (60, 80, c.position, scale);
        const auto along = [&] (float fraction)
        {
            // Angles go clockwise from straight up with y pointing down. At 1.2 pi, sin is -0.59
            // and cos is -0.81, which puts the point left and below the centre.
            return pixelAt (image, cx + fraction * radius * std::sin (c.angle), cy - fraction * radius * std::cos (c.angle), scale);
        };

        EXPECT_TRUE (isText (along (0.6f))) << c.position;
        // The opposite side of the centre stays empty, so the probe finds the pointer itself
        // rather than a line through the centre.
        EXPECT_FALSE (isText (along (-0.6f))) << c.position;
    }
}

TEST_F (KnobLookTest, DefaultLabelDrawsNothingUnderTheRing)
{
    const auto image = draw (60, 80, 0.5f, 4);
    const auto belowRing = juce::Rectangle<int> (0, (int) ((34.783f + 15.625f + 2.0f) * 4.0f), image.getWidth(), image.getHeight())
                               .getIntersection (image.getBounds());

    EXPECT_TRUE (boundsWhere (image, isAnything, 4, belowRing).isEmpty());
    // With no label function set, the label text stays empty.
    EXPECT_TRUE (look.getLabelText().isEmpty());
}

TEST_F (KnobLookTest, LabelFunctionSeesTheTextOfThePreviousPaint)
{
    look.labelFunction = [] (juce::String& text) { text << "x"; };

    for (int paint = 0; paint < 3; ++paint)
        draw (20, 20, 0.0f, 1);

    // Each call gets the text kept from the last paint: three paints that each append "x" give
    // "xxx".
    EXPECT_EQ (look.getLabelText(), "xxx");
}

//==============================================================================
namespace
{
class ToggleLookTest : public MeterFixture
{
protected:
    ToggleLookTest() { lineWidths.set (4.0f); }

    LetterButtonLook look { processor, lineWidths };
    juce::ToggleButton button;
};
} // namespace

TEST_F (ToggleLookTest, LetterToggleStrikesThroughByAThirdOfItsWidth)
{
    constexpr int scale = 4;

    struct Case
    {
        int width, height;
        juce::Line<float> stroke;
    };

    // A wide toggle gets a flat stroke, because both insets are a third of the width.
    const Case cases[] = { { 30, 30, { 10.0f, 10.0f, 20.0f, 20.0f } },
                           { 30, 45, { 10.0f, 10.0f, 20.0f, 35.0f } },
                           { 45, 30, { 15.0f, 15.0f, 30.0f, 15.0f } } };

    button.setLookAndFeel (&look);

    for (const auto& c : cases)
    {
        button.setBounds (0, 0, c.width, c.height);

        // Without a letter only the stroke shows: half the line width, with round caps.
        button.setToggleState (false, juce::dontSendNotification);
        const auto off = boundsWhere (render (button, scale), isText, scale);
        const auto expected = juce::Rectangle<float> (c.stroke.getStart(), c.stroke.getEnd()).expanded (1.0f);

        EXPECT_NEAR (off.getX(), expected.getX(), 0.5f) << c.width << "x" << c.height;
        EXPECT_NEAR (off.getY(), expected.getY(), 0.5f) << c.width << "x" << c.height;
        EXPECT_NEAR (off.getRight(), expected.getRight(), 0.5f) << c.width << "x" << c.height;
        EXPECT_NEAR (off.getBottom(), expected.getBottom(), 0.5f) << c.width << "x" << c.height;
        EXPECT_TRUE (isText (pixelAt (render (button, scale), c.stroke.getPointAlongLineProportionally (0.5f).x,
                                      c.stroke.getPointAlongLineProportionally (0.5f).y, scale)));

        button.setToggleState (true, juce::dontSendNotification);
        // Switched on with no letter, the toggle draws nothing at all.
        EXPECT_TRUE (boundsWhere (render (button, scale), isAnything, scale).isEmpty()) << c.width << "x" << c.height;
    }

    // Detaches the look so the button keeps no pointer to it.
    button.setLookAndFeel (nullptr);
}

TEST_F (ToggleLookTest, LetterIsCentredAtAFontOfHeightOverOnePointEight)
{
    // The component ID is the letter the look draws.
    button.setComponentID ("A");
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, 30, 30);

    juce::Image expected (juce::Image::ARGB, 30, 30, true);
    {
        juce::Graphics g (expected);
        g.setColour (text);
        // 30 / 1.8 = 16.67, the font height the look must use for a 30-pixel box.
        g.setFont (QN::getFontDaysOne (30.0f / 1.8f));
        g.drawText ("A", 0, 0, 30, 30, juce::Justification::centred, true);
    }

    button.setToggleState (true, juce::dontSendNotification);
    const auto on = render (button);

    int letterPixels = 0;

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
        {
            EXPECT_EQ (on.getPixelAt (x, y).getARGB(), expected.getPixelAt (x, y).getARGB()) << x << ", " << y;
            letterPixels += isText (on.getPixelAt (x, y)) ? 1 : 0;
        }

    // Requires a real letter, so two empty images cannot match by chance.
    EXPECT_GT (letterPixels, 20);

    // Off: the same letter with the stroke on top.
    button.setToggleState (false, juce::dontSendNotification);
    const auto off = render (button);

    EXPECT_GT (countPixels (off, isText), letterPixels);
    // (12, 12) lies on the stroke from (10, 10) to (20, 20).
    EXPECT_TRUE (isText (off.getPixelAt (12, 12)));

    button.setLookAndFeel (nullptr);
}

TEST_F (ToggleLookTest, BypassToggleLookDrawsNothingInAnyState)
{
    SideSettings::BassMonoButtonLook invisible;
    button.setComponentID ("A");
    button.setButtonText ("Bypass");
    button.setLookAndFeel (&invisible);
    button.setBounds (0, 0, 40, 20);

    for (const auto on : { false, true })
    {
        button.setToggleState (on, juce::dontSendNotification);

        for (const auto highlighted : { false, true })
        {
            juce::Image image (juce::Image::ARGB, 40, 20, true);
            juce::Graphics g (image);
            // Both the direct call and the full component paint draw into the same image, and all
            // four on/highlight combinations are tried.
            invisible.drawToggleButton (g, button, highlighted, highlighted);
            button.paintEntireComponent (g, true);

            EXPECT_TRUE (boundsWhere (image, isAnything, 1).isEmpty()) << on << highlighted;
        }
    }

    button.setLookAndFeel (nullptr);
}
