/*
 * Tests QN::SimplePathButtonLook by attaching a subclass with fixed colours and a solid block icon
 * to JUCE buttons, painting them into transparent ARGB images, and checking pixels and the bounds
 * the look leaves on its icon path. Each draw refits that icon path in place, so its bounds after
 * a draw show where the icon was drawn. Expected geometry follows from the look's divisors: with
 * the default divisors of 8 and 5, a 40-pixel-high area gives an outline of 5, a corner of 8 and
 * an icon stroke of 8. Tests that attach the look detach it with setLookAndFeel(nullptr) before
 * the button and the look are destroyed.
 */
#include <gtest/gtest.h>

#include <QN_Components/QN_Components.h>

namespace
{
// Each part gets its own colour (icon off and on, outline, box off and on), so any pixel can be
// traced to exactly one part and one state.
const juce::Colour offIcon (0xff00ff00), onIcon (0xff0000ff), outline (0xffff0000);
const juce::Colour offBox (0xff808080), onBox (0xffffff00);

/** A solid block with the proportions of the bypass icon (30.8 by 31.3). */
juce::Path bypassSizedBlock()
{
    juce::Path p;
    // The block is slightly taller than it is wide. In a square area the fit is limited by height:
    // at 40 by 40 it becomes 40 high and about 39.36 wide.
    p.addRectangle (0.0f, 0.0f, 30.8f, 31.3f);
    return p;
}

// Sets every colour the tests check. The style defaults to iconOnly unless a test asks for
// another.
struct Look : QN::SimplePathButtonLook
{
    explicit Look (Style s = iconOnly)
    {
        style = s;
        // Drawing refits this path in place, so a test that needs a fit starting from the unscaled
        // block constructs a new Look.
        icon = bypassSizedBlock();
        iconColour = { offIcon, onIcon };
        outlineColour = outline;
        backgroundColour = { offBox, onBox };
    }
};

// Paints the button through its own paint routine, so its toggle state and button state decide
// what the look draws.
juce::Image render (juce::Button& button)
{
    // The image is kept at least 1 by 1 so a zero-width button still has a canvas. It starts
    // cleared, so alpha 0 marks pixels nothing drew on.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, button.getWidth()), juce::jmax (1, button.getHeight()), true);
    juce::Graphics g (image);
    button.paintEntireComponent (g, true);
    return image;
}

// Compares position and size separately, each within the tolerance, and prints the actual
// rectangle on failure.
void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tolerance = 0.02f)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance) << actual.toString();
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance) << actual.toString();
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance) << actual.toString();
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance) << actual.toString();
}
// A divisor that is not a positive finite number draws as no length at all; a tiny one gives a
// bounded length. Either way the lengths stay finite and the icon too.
TEST (SimplePathButtonLook, DivisorsOutOfRangeDrawWithNoOrBoundedLengths)
{
    // Builds a fresh look on every call, so no fit from an earlier call carries over. The icon
    // bounds come back through the out-parameter.
    const auto draw = [] (QN::SimplePathButtonLook::Style style, float divisor, juce::Rectangle<float>& iconBounds)
    {
        Look look (style);
        // One value goes to all three length divisors, so each length-derived part sees the same
        // out-of-range divisor.
        look.outlineDivisor = look.cornerDivisor = look.iconStrokeDivisor = divisor;
        juce::ToggleButton button;
        button.setLookAndFeel (&look);
        button.setBounds (0, 0, 100, 40);
        const auto image = render (button);
        button.setLookAndFeel (nullptr);
        iconBounds = look.icon.getBounds();
        return image;
    };

    for (const auto style : { QN::SimplePathButtonLook::boxed, QN::SimplePathButtonLook::outlinedIcon })
    {
        SCOPED_TRACE (style);
        juce::Rectangle<float> icon;

        // 1e-30 would make the lengths enormous. Only finite icon bounds are required here.
        draw (style, 1.0e-30f, icon);
        EXPECT_TRUE (icon.isFinite());

        // Infinity is positive but not finite, so it falls in the no-length case. Its image is the
        // reference the other bad divisors are compared with.
        const auto noLengths = draw (style, std::numeric_limits<float>::infinity(), icon);

        // Zero, negative zero, a negative value and NaN must each draw exactly like infinity,
        // pixel for pixel.
        for (const auto divisor : { 0.0f, -0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN() })
        {
            SCOPED_TRACE (divisor);
            const auto image = draw (style, divisor, icon);
            EXPECT_TRUE (icon.isFinite());

            // ASSERT_EQ ends the test at the first differing pixel, so a mismatch reports one
            // coordinate instead of up to 4000.
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 100; ++x)
                    ASSERT_EQ (image.getPixelAt (x, y), noLengths.getPixelAt (x, y)) << x << ", " << y;
        }
    }
}

} // namespace

//==============================================================================
TEST (SimplePathButtonLook, StartsWithItsDefaults)
{
    QN::SimplePathButtonLook look;

    EXPECT_TRUE (look.icon.isEmpty());
    EXPECT_TRUE (look.icon.isUsingNonZeroWinding());
    EXPECT_EQ (look.iconColour[0], juce::Colour (0xfff1f1f1));
    EXPECT_EQ (look.iconColour[1], juce::Colour (0xff292929));
    EXPECT_EQ (look.outlineColour, juce::Colour (0xff292929));
    EXPECT_EQ (look.backgroundColour[0], juce::Colour (0xffbebebe));
    EXPECT_EQ (look.backgroundColour[1], juce::Colour (0xfff24f4f));
    EXPECT_EQ (look.pressedScale, 1.0f);
    EXPECT_EQ (look.iconScale, 1.0f);
    // These divisors drive the geometry of the later tests. An outline of 40 / 8 = 5 and a corner
    // of 40 / 5 = 8 come from the boxed test's 40-pixel height.
    EXPECT_EQ (look.outlineDivisor, 8.0f);
    EXPECT_EQ (look.cornerDivisor, 5.0f);
    EXPECT_EQ (look.iconStrokeDivisor, 5.0f);
    EXPECT_EQ (look.style, QN::SimplePathButtonLook::iconOnly);
}

TEST (SimplePathButtonLook, ToggleFitsIconAndShowsItsState)
{
    Look look;
    juce::ToggleButton button;
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, 40, 40);

    // Going back to off after on shows that the colour follows the current state and that
    // refitting again gives the same bounds.
    for (const auto on : { false, true, false })
    {
        button.setToggleState (on, juce::dontSendNotification);
        const auto image = render (button);

        // Height-limited: 40 high, 30.8 / 31.3 * 40 wide, centred.
        const auto width = 40.0f * 30.8f / 31.3f;
        // The width is 40 * 30.8 / 31.3, about 39.36, so the icon is centred at x 20 with its left
        // edge at about 0.32.
        expectRect (look.icon.getBounds(), { 20.0f - width / 2.0f, 0.0f, width, 40.0f });
        EXPECT_EQ (image.getPixelAt (20, 20), on ? onIcon : offIcon);
        // This pixel sits at the icon's bottom-left, which shows the fitted block reaches the full
        // height down to the last row.
        EXPECT_EQ (image.getPixelAt (2, 39), on ? onIcon : offIcon);
        // Column 0 is only partly covered, so its alpha lies strictly between 0 and 255.
        EXPECT_GT (image.getPixelAt (0, 20).getAlpha(), 0); // a third of a pixel left of the icon
        EXPECT_LT (image.getPixelAt (0, 20).getAlpha(), 255);
    }

    // A toggle button shows neither hover nor press: always full size, colour by state.
    look.pressedScale = 0.5f;
    button.setToggleState (false, juce::dontSendNotification);
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);
    // drawToggleButton is called with both highlighted and down set. If the 0.5 pressed scale were
    // applied, the icon would come out 20 high instead of 40.
    look.drawToggleButton (g, button, true, true);
    EXPECT_NEAR (look.icon.getBounds().getHeight(), 40.0f, 0.02f);
    EXPECT_EQ (image.getPixelAt (20, 20), offIcon);

    button.setLookAndFeel (nullptr);
}

TEST (SimplePathButtonLook, TextButtonShrinksWhileHeldAndRecovers)
{
    Look look;
    // A pressed scale of 0.8 makes a held 40-pixel icon 32 high, still centred at (20, 20).
    look.pressedScale = 0.8f;
    juce::TextButton button;
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, 40, 40);

    struct Step
    {
        juce::Button::ButtonState state;
        float height;
        juce::Colour colour;
    };

    const Step steps[] = {
        { juce::Button::buttonNormal, 40.0f, offIcon },
        { juce::Button::buttonDown, 32.0f, onIcon },
        { juce::Button::buttonOver, 40.0f, offIcon },
    };

    for (const auto& step : steps)
    {
        button.setState (step.state);
        const auto image = render (button);
        const auto bounds = look.icon.getBounds();

        EXPECT_NEAR (bounds.getHeight(), step.height, 0.02f);
        EXPECT_NEAR (bounds.getCentreX(), 20.0f, 0.02f);
        EXPECT_NEAR (bounds.getCentreY(), 20.0f, 0.02f);
        EXPECT_EQ (image.getPixelAt (20, 20), step.colour);
        // With the icon 32 high its top is at y 4, so (20, 2) is empty. At full size that same
        // pixel is solidly covered.
        EXPECT_EQ (image.getPixelAt (20, 2).getAlpha(), step.height < 40.0f ? 0 : 255);
    }

    button.setLookAndFeel (nullptr);
}

TEST (SimplePathButtonLook, IconScaleAppliesToEveryStateAndPressedScaleOnlyWhenDown)
{
    Look look;
    look.iconScale = 0.5f;
    look.pressedScale = 0.5f;
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);

    // drawButton is called directly, without a button. The third argument decides whether the
    // pressed scale applies, as the expected heights show.
    look.drawButton (g, { 0.0f, 0.0f, 40.0f, 40.0f }, false, 0.5f);
    // The icon scale alone gives 40 * 0.5 = 20.
    EXPECT_NEAR (look.icon.getBounds().getHeight(), 20.0f, 0.02f);

    look.drawButton (g, { 0.0f, 0.0f, 40.0f, 40.0f }, true, 0.5f);
    // Both scales together give 40 * 0.5 * 0.5 = 10, and the icon stays centred.
    EXPECT_NEAR (look.icon.getBounds().getHeight(), 10.0f, 0.02f);
    EXPECT_NEAR (look.icon.getBounds().getCentreY(), 20.0f, 0.02f);
}

//==============================================================================
TEST (SimplePathButtonLook, BoxedDrawsOutlinedRoundedBoxAndFitsIconInside)
{
    for (const auto on : { false, true })
    {
        // A new look for each state, so the second pass does not start from the first pass's
        // fitted icon.
        Look look (QN::SimplePathButtonLook::boxed);
        juce::ToggleButton button;
        button.setLookAndFeel (&look);
        button.setBounds (0, 0, 100, 40);
        button.setToggleState (on, juce::dontSendNotification);
        const auto image = render (button);

        // Outline 5, corner 8, box (2.5, 2.5, 95, 35); the icon fits the box.
        const auto width = 35.0f * 30.8f / 31.3f;
        expectRect (look.icon.getBounds(), { 50.0f - width / 2.0f, 2.5f, width, 35.0f });

        // These four pixels lie in the outline band along the top, near the top-left corner, on
        // the right and along the bottom.
        EXPECT_EQ (image.getPixelAt (50, 1), outline);
        EXPECT_EQ (image.getPixelAt (10, 4), outline);
        EXPECT_EQ (image.getPixelAt (97, 20), outline);
        EXPECT_EQ (image.getPixelAt (50, 38), outline);
        // x 10 is inside the box but left of the icon, whose left edge is at about 32.8, so it
        // shows the box colour.
        EXPECT_EQ (image.getPixelAt (10, 20), on ? onBox : offBox);
        EXPECT_EQ (image.getPixelAt (50, 20), on ? onIcon : offIcon);
        // The corner radius of 8 leaves the image's own corner pixel unpainted.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // the corner is rounded away

        button.setLookAndFeel (nullptr);
    }
}

TEST (SimplePathButtonLook, OutlinedIconFillsThenStrokesInsideTheInset)
{
    Look look (QN::SimplePathButtonLook::outlinedIcon);
    juce::ToggleButton button;
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, 100, 40);
    const auto image = render (button);

    // Stroke 8; icon fitted into (4, 4, 92, 32).
    const auto width = 32.0f * 30.8f / 31.3f;
    const auto left = 50.0f - width / 2.0f;
    expectRect (look.icon.getBounds(), { left, 4.0f, width, 32.0f });

    EXPECT_EQ (image.getPixelAt (50, 20), offIcon);
    // The outer half of the stroke reaches 4 pixels beyond the fill edge, so 3 pixels left of it
    // is outline.
    EXPECT_EQ (image.getPixelAt ((int) left - 3, 20), outline);
    // Just inside the fill edge the inner half of the stroke covers the fill, because the stroke
    // is drawn after the fill.
    EXPECT_EQ (image.getPixelAt ((int) left + 2, 20), outline);
    EXPECT_EQ (image.getPixelAt (50, 1), outline);
    // 6 pixels out lies beyond the 4-pixel half-stroke, so nothing is drawn there.
    EXPECT_EQ (image.getPixelAt ((int) left - 6, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt ((int) left - 4, 0).getAlpha(), 0); // round joins leave the corners open

    button.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (SimplePathButtonLook, RepeatedDrawsAndEmptyAreasLeaveTheIconAlone)
{
    Look look;
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);

    look.drawButton (g, { 0.0f, 0.0f, 40.0f, 40.0f }, false, 1.0f);
    auto fitted = look.icon.getBounds();
    look.drawButton (g, { 0.0f, 0.0f, 40.0f, 40.0f }, false, 1.0f);
    // Refitting to the same area should leave the bounds unchanged up to float rounding, hence the
    // tighter tolerance.
    expectRect (look.icon.getBounds(), fitted, 1.0e-4f); // refitting to the same size moves nothing
    fitted = look.icon.getBounds();

    // Zero width, zero height and zero size, each in every style, must leave the icon exactly as
    // it was last fitted.
    for (const auto area : { juce::Rectangle<float> (0.0f, 0.0f, 0.0f, 40.0f),
                             juce::Rectangle<float> (0.0f, 0.0f, 40.0f, 0.0f),
                             juce::Rectangle<float> (5.0f, 5.0f, 0.0f, 0.0f) })
    {
        for (const auto style : { QN::SimplePathButtonLook::iconOnly, QN::SimplePathButtonLook::boxed,
                                  QN::SimplePathButtonLook::outlinedIcon })
        {
            look.style = style;
            look.drawButton (g, area, true, 1.0f);
            EXPECT_EQ (look.icon.getBounds(), fitted) << area.toString() << " style " << (int) style;
        }
    }

    // A zero-size button paints without touching the icon.
    look.style = QN::SimplePathButtonLook::iconOnly;
    juce::ToggleButton button;
    button.setLookAndFeel (&look);
    // The button is zero wide, so render gives it a 1 by 30 image, and the look must skip the
    // refit.
    button.setBounds (0, 0, 0, 30);
    render (button);
    EXPECT_EQ (look.icon.getBounds(), fitted);
    button.setLookAndFeel (nullptr);
}

TEST (SimplePathButtonLook, EmptyIconDrawsNothingButTheBox)
{
    for (const auto style : { QN::SimplePathButtonLook::iconOnly, QN::SimplePathButtonLook::boxed,
                              QN::SimplePathButtonLook::outlinedIcon })
    {
        Look look (style);
        // The cleared path must stay empty through the draw, whatever the style.
        look.icon.clear();
        juce::Image image (juce::Image::ARGB, 100, 40, true);
        juce::Graphics g (image);
        look.drawButton (g, { 0.0f, 0.0f, 100.0f, 40.0f }, true, 1.0f);

        EXPECT_TRUE (look.icon.isEmpty());
        // Only the boxed style draws anything here, its box and outline at the same points as in
        // the boxed test. The other styles leave transparent pixels, which equal juce::Colour().
        EXPECT_EQ (image.getPixelAt (50, 20), style == QN::SimplePathButtonLook::boxed ? onBox : juce::Colour()) << (int) style;
        EXPECT_EQ (image.getPixelAt (50, 1), style == QN::SimplePathButtonLook::boxed ? outline : juce::Colour()) << (int) style;
    }
}
