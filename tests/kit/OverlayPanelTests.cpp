/*
 * Checks QN::OverlayPanel, a component that insets a panel from its own bounds by its size divided
 * by two divisors, paints a translucent veil with the panel and its outline on top, and hides
 * itself when pressed outside the panel. show and hide switch visibility and mouse interception
 * together. isShown fails the test whenever the two disagree, so every press case also checks that
 * hiding turned interception off. Presses go either straight to mouseDown or through a parent with
 * pressAt, which also returns the component the hit test chose.
 */
#include <gtest/gtest.h>

#include <QN_Components/QN_Components.h>

#include "common/Presses.h"

namespace
{
using namespace QelmTests::Presses;

void show (QN::OverlayPanel& overlay)
{
    // Both steps are needed: a visible overlay that did not intercept clicks would let presses
    // fall through to whatever lies beneath it.
    overlay.setVisible (true);
    overlay.setInterceptsMouseClicks (true, true);
}

void hide (QN::OverlayPanel& overlay)
{
    overlay.setVisible (false);
    overlay.setInterceptsMouseClicks (false, false);
}

bool isShown (const QN::OverlayPanel& overlay)
{
    // getInterceptsMouseClicks reports one flag for the overlay itself and one for its children,
    // and both must follow visibility.
    bool self = false, children = false;
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_EQ (self, overlay.isVisible());
    EXPECT_EQ (children, overlay.isVisible());
    return overlay.isVisible();
}
} // namespace

//==============================================================================
TEST (OverlayPanel, StartsWithItsInitialValues)
{
    // Never resized, so both rectangles stay empty until the first resize computes them.
    QN::OverlayPanel overlay (6.0f, 5.0f);

    EXPECT_TRUE (overlay.contentArea.isEmpty());
    EXPECT_TRUE (overlay.panelBounds.isEmpty());
    EXPECT_EQ (overlay.fillColour, juce::Colour (0xffffffff));
    EXPECT_EQ (overlay.outlineColour, juce::Colour (0xff000000));
    EXPECT_EQ (overlay.cornerSize, 0.0f);
    EXPECT_EQ (overlay.outlineThickness, 0.0f);
    EXPECT_EQ (overlay.widthDivisor, 6.0f);
    EXPECT_EQ (overlay.heightDivisor, 5.0f);
}

TEST (OverlayPanel, LayoutInsetsByTruncatedFractions)
{
    struct Case
    {
        int w, h;
        float widthDivisor, heightDivisor;
        juce::Rectangle<int> expected;
    };

    // Each side's margin is the size divided by the divisor, truncated, and the panel keeps what
    // remains, never less than zero. For 601 by 599 over 6: 601 / 6 = 100.17 gives 100 and 599 / 6
    // = 99.83 gives 99, leaving 401 by 401. For 600 over 1.5 the margin is 400 a side, more than
    // half, so the width stops at 0 with x at 400.
    const Case cases[] = {
        { 600, 600, 6.0f, 6.0f, { 100, 100, 400, 400 } },
        { 601, 599, 6.0f, 6.0f, { 100, 99, 401, 401 } },
        { 600, 600, 1.5f, 6.0f, { 400, 100, 0, 400 } },
        { 600, 600, 6.0f, 1.0f, { 100, 600, 400, 0 } },
        { 601, 600, 2.0f, 2.0f, { 300, 300, 1, 0 } },
        { 600, 600, 0.5f, 0.5f, { 1200, 1200, 0, 0 } },
        { 0, 0, 6.0f, 6.0f, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + " / " + juce::String (c.widthDivisor)
                      + ", " + juce::String (c.heightDivisor));
        QN::OverlayPanel overlay (c.widthDivisor, c.heightDivisor);
        // setBounds runs resized, which is where both rectangles are computed.
        overlay.setBounds (0, 0, c.w, c.h);

        EXPECT_EQ (overlay.contentArea, c.expected);
        EXPECT_EQ (overlay.panelBounds, c.expected);
    }
}

TEST (OverlayPanel, DivisorsOutOfRangeLeaveNoMargin)
{
    // Each of these divisors gives a zero margin, so the panel fills the whole overlay.
    for (const auto divisor : { 0.0f, -6.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        QN::OverlayPanel overlay (divisor, divisor);
        overlay.setBounds (0, 0, 600, 400);

        EXPECT_EQ (overlay.panelBounds, overlay.getLocalBounds()) << divisor;
    }
}

TEST (OverlayPanel, SubclassCutsContentButNotThePaintedPanel)
{
    struct Menu : QN::OverlayPanel
    {
        Menu() : QN::OverlayPanel (6.0f, 6.0f) {}

        void resized() override
        {
            // The base resized must run first because it resets contentArea and panelBounds, so
            // the cut below is taken from fresh values on every resize.
            QN::OverlayPanel::resized();
            row = contentArea.removeFromTop (50);
        }

        juce::Rectangle<int> row;
    };

    Menu menu;
    menu.setBounds (0, 0, 600, 600);

    EXPECT_EQ (menu.row, juce::Rectangle<int> (100, 100, 400, 50));
    // contentArea lost the 50-pixel row, while panelBounds, which the painting uses, kept the full
    // 400 by 400.
    EXPECT_EQ (menu.contentArea, juce::Rectangle<int> (100, 150, 400, 350));
    EXPECT_EQ (menu.panelBounds, juce::Rectangle<int> (100, 100, 400, 400));
}

//==============================================================================
TEST (OverlayPanel, PressHidesOnlyOutsideThePanelEdges)
{
    struct Case
    {
        float x, y;
        bool staysShown;
    };

    // Panel (100, 100, 400, 400): left and top edges belong to it, right and bottom do not.
    const Case cases[] = {
        { 100.0f, 100.0f, true },
        { 100.0f, 300.0f, true },
        { 300.0f, 100.0f, true },
        { 499.9f, 499.9f, true },
        { 500.0f, 300.0f, false },
        { 300.0f, 500.0f, false },
        { 99.9f, 300.0f, false },
        { 300.0f, 99.9f, false },
        { 0.0f, 0.0f, false },
        { 599.0f, 599.0f, false },
    };

    // The margin is 600 / 6 = 100, so the panel spans x and y from 100 up to, but not including,
    // 500.
    QN::OverlayPanel overlay (6.0f, 6.0f);
    overlay.setBounds (0, 0, 600, 600);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        // Shown afresh before each press, since an earlier case may have hidden it.
        show (overlay);
        overlay.mouseDown (pressEvent (overlay, { c.x, c.y }));

        EXPECT_EQ (isShown (overlay), c.staysShown);
    }
}

TEST (OverlayPanel, EmptyPanelHidesOnAnyPress)
{
    // The unsized overlay has zero bounds, so its panel is empty; the narrow one's 400-pixel side
    // margins leave a panel zero wide. A press can never land inside either.
    QN::OverlayPanel unsized (6.0f, 6.0f);
    QN::OverlayPanel narrow (1.5f, 6.0f);
    narrow.setBounds (0, 0, 600, 600);

    for (auto* overlay : { &unsized, &narrow })
    {
        for (const auto p : { juce::Point<float> (0.0f, 0.0f), juce::Point<float> (300.0f, 300.0f) })
        {
            show (*overlay);
            overlay->mouseDown (pressEvent (*overlay, p));
            EXPECT_FALSE (isShown (*overlay));
        }
    }

    // The unsized overlay still paints its veil and an empty panel.
    juce::Image image (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (image);
    // Pixel (4, 4) lies outside the unsized overlay's zero bounds, so alpha 0xbf there means the
    // veil fills the whole graphics context it is given.
    unsized.paint (g);
    EXPECT_EQ (image.getPixelAt (4, 4).getAlpha(), 0xbf);
}

TEST (OverlayPanel, HiddenOverlayTakesNoPressesAndShownOneTakesThem)
{
    juce::Component window;
    window.setBounds (0, 0, 600, 600);
    window.setVisible (true);
    QN::OverlayPanel overlay (6.0f, 6.0f);
    window.addAndMakeVisible (overlay);
    // Hidden before it gets its bounds, so the first check sees the state that hide leaves.
    hide (overlay);
    overlay.setBounds (window.getLocalBounds());

    EXPECT_FALSE (isShown (overlay));
    // The hit test skips a hidden overlay and finds the window itself under the point.
    EXPECT_EQ (window.getComponentAt (juce::Point<float> (10.0f, 10.0f)), &window);

    show (overlay);
    EXPECT_TRUE (isShown (overlay));
    // A press inside the panel reaches the overlay but keeps it shown; the press at (10, 10) lies
    // in the margin and hides it.
    EXPECT_EQ (pressAt (window, { 300.0f, 300.0f }), &overlay);
    EXPECT_TRUE (isShown (overlay));

    EXPECT_EQ (pressAt (window, { 10.0f, 10.0f }), &overlay);
    EXPECT_FALSE (isShown (overlay));
    // Once hidden, the overlay no longer stands between the window and the point.
    EXPECT_EQ (window.getComponentAt (juce::Point<float> (300.0f, 300.0f)), &window);
}

TEST (OverlayPanel, PressOutsideNestedOverlayHidesOnlyTheInnerOne)
{
    juce::Component window;
    window.setBounds (0, 0, 600, 600);
    window.setVisible (true);

    QN::OverlayPanel outer (6.0f, 6.0f);
    window.addAndMakeVisible (outer);
    outer.setBounds (window.getLocalBounds());

    juce::Component control; // a child of the outer panel, under the inner overlay
    outer.addAndMakeVisible (control);
    control.setBounds (120, 120, 40, 40);

    // 600 / 4 = 150, so the inner panel spans 150 to 450, which puts (130, 130) inside the outer
    // panel's 100 to 500 but outside the inner one.
    QN::OverlayPanel inner (4.0f, 4.0f); // panel (150, 150, 300, 300)
    outer.addAndMakeVisible (inner);
    inner.setBounds (outer.getLocalBounds());

    show (outer);
    show (inner);

    // Inside the outer panel but outside the inner one: only the inner overlay goes.
    EXPECT_EQ (pressAt (window, { 130.0f, 130.0f }), &inner);
    // The inner overlay covers the control and takes the press itself, and hiding it does not pass
    // the press on to the outer overlay.
    EXPECT_FALSE (isShown (inner));
    EXPECT_TRUE (isShown (outer));

    // With the inner overlay hidden, the same spot reaches the outer panel's own control.
    EXPECT_EQ (pressAt (window, { 130.0f, 130.0f }), &control);
    EXPECT_TRUE (isShown (outer));

    show (inner);
    // (20, 20) lies outside both panels, yet only the inner overlay, which is on top, hides; the
    // outer one needs a press of its own.
    EXPECT_EQ (pressAt (window, { 20.0f, 20.0f }), &inner);
    EXPECT_FALSE (isShown (inner));
    EXPECT_TRUE (isShown (outer));

    EXPECT_EQ (pressAt (window, { 20.0f, 20.0f }), &outer);
    EXPECT_FALSE (isShown (outer));
}

//==============================================================================
TEST (OverlayPanel, PaintsVeilPanelAndCentredOutline)
{
    // An outline 4 thick, centred on the panel edge at 100, covers about 98 to 102, and the pixel
    // checks below probe it from each side.
    QN::OverlayPanel overlay (6.0f, 6.0f);
    overlay.fillColour = juce::Colour (0xffff0000);
    overlay.outlineColour = juce::Colour (0xff0000ff);
    overlay.outlineThickness = 4.0f;
    overlay.setBounds (0, 0, 600, 600);

    juce::Image image (juce::Image::ARGB, 600, 600, true);
    {
        juce::Graphics g (image);
        overlay.paint (g);
    }

    const auto veil = image.getPixelAt (20, 20);
    EXPECT_EQ (veil.getAlpha(), 0xbf);
    EXPECT_NEAR (veil.getRed(), 0x29, 1);
    // Column 96 lies outside the stroke, so it shows the plain veil.
    EXPECT_EQ (image.getPixelAt (96, 300), veil);

    EXPECT_EQ (image.getPixelAt (300, 300), juce::Colour (0xffff0000));
    EXPECT_EQ (image.getPixelAt (99, 300), juce::Colour (0xff0000ff)); // the stroke straddles the edge
    EXPECT_EQ (image.getPixelAt (101, 300), juce::Colour (0xff0000ff));
    EXPECT_EQ (image.getPixelAt (300, 500), juce::Colour (0xff0000ff));
    // Row 103 is just past the stroke's inner half on the top edge, so the fill shows there.
    EXPECT_EQ (image.getPixelAt (300, 103), juce::Colour (0xffff0000));
}
