/*
 * Tests two slider looks by rendering sliders into images at scale 2 and checking pixels. The main
 * vertical bar look curves its inner edge around the vectorscope and writes its channel's name
 * into a title label. The horizontal noise-amount look fades its fill while its channel is
 * bypassed and writes its channel's name into its label. Both looks choose mid or side drawing
 * from the slider's component ID, and each fixture reuses one slider with the look attached. The
 * pixel helpers take the scale to convert between component units and image pixels.
 */
#include "PanelTestSupport.h"
#include "MainSideSlidersLook.h"
#include "NoiseAmountSlidersLook.h"

using namespace meter_test;
using namespace panel_test;

namespace
{
// Images are rendered at twice the component size, so the helpers convert coordinates with this
// factor.
constexpr int scale = 2;

/** The editor's 400 × 400 layout: the scope at (76, 66, 247, 247) and the two main sliders where
    the panels put them. The arc's centre lies at (199.5, 189.5) and its radius is 243 × 0.55.
*/
const juce::Rectangle<int> scopeBounds { 76, 66, 247, 247 };
// The same 98 × 184 size the side panel gives its main slider, placed at the mid and side
// positions in the editor.
const juce::Rectangle<int> midSliderBounds { 13, 85, 98, 184 };
const juce::Rectangle<int> sideSliderBounds { 289, 85, 98, 184 };
// 243 × 0.55 = 133.65.
constexpr float arcRadius = 243.0f * 0.55f;
// The arc centre's y in the slider's own coordinates: 189.5 − 85 = 104.5.
constexpr float arcCentreY = 189.5f - 85.0f;

// Scope and slider share one parent, so the look can place the scope's arc in the slider's
// coordinates; the expected x values in the arc test assume this.
class MainSliderLookTest : public MeterFixture
{
protected:
    MainSliderLookTest()
    {
        lineWidths.set (4.0f);
        editor.setBounds (0, 0, 400, 400);
        editor.addAndMakeVisible (scope);
        editor.addAndMakeVisible (slider);
        scope.setBounds (scopeBounds);
        slider.setRange (0.0, 1.0);
        slider.setLookAndFeel (&look);
    }

    // Detaches the look before the fixture's members are destroyed.
    ~MainSliderLookTest() override { slider.setLookAndFeel (nullptr); }

    // The ID chooses mid or side drawing, and the value is set without notification because
    // nothing listens here.
    juce::Image draw (const juce::String& id, juce::Rectangle<int> bounds, double value)
    {
        slider.setComponentID (id);
        slider.setBounds (bounds);
        slider.setValue (value, juce::dontSendNotification);
        return render (slider, scale);
    }

    juce::Component editor;
    Vectorscope scope { processor, lineWidths };
    juce::Label title;
    // The look is given the title label and writes the channel's name into it when it draws.
    MainSideSlidersLook look { processor, scope, &title, lineWidths };
    juce::Slider slider { juce::Slider::LinearVertical, juce::Slider::NoTextBox };
};
} // namespace

//==============================================================================
TEST_F (MainSliderLookTest, FillsFromTheBottomUpToTheValue)
{
    // The inner rectangle runs from y 2 to 182; the outline covers 2 more on each side.
    EXPECT_TRUE (accentPixels (draw ("width", midSliderBounds, 0.0)).empty());
    // At value 0 there is no fill, but the outline is still drawn in the text colour.
    EXPECT_GT (countPixels (draw ("width", midSliderBounds, 0.0), isText), 0);

    // Half fill: the inner height is 180, so the fill starts 90 below the inner top at 2, at y 92,
    // and ends at 180 above the outline.
    const auto half = boundsWhere (draw ("width", midSliderBounds, 0.5), isAccent, scale);
    EXPECT_NEAR (half.getY(), 2.0f + 90.0f, 0.5f);
    EXPECT_NEAR (half.getBottom(), 180.0f, 1.0f);

    const auto full = boundsWhere (draw ("width", midSliderBounds, 1.0), isAccent, scale);
    // At full value the fill reaches y 4 and x 4, just inside the outline on each side.
    EXPECT_NEAR (full.getY(), 4.0f, 1.0f);
    EXPECT_NEAR (full.getBottom(), 180.0f, 1.0f);
    EXPECT_NEAR (full.getX(), 4.0f, 1.0f);
}

TEST_F (MainSliderLookTest, ArcEdgeFacesTheScopeOnEitherSide)
{
    struct Case
    {
        juce::String id;
        juce::Rectangle<int> bounds;
        float arcX;          // where the circle crosses the bar's row through the arc's centre
        float insideX, outsideX;
    };

    // Mid arc crossing: 199.5 − 13 − 133.65 = 52.85; side: 199.5 − 289 + 133.65 = 44.15. The
    // inside point lies on the bar's side of the arc and the outside point on the scope's side.
    const Case cases[] = {
        { "width", midSliderBounds, 199.5f - 13.0f - arcRadius, 30.0f, 70.0f },
        { "stereoize", sideSliderBounds, 199.5f - 289.0f + arcRadius, 70.0f, 30.0f },
    };

    for (const auto& c : cases)
    {
        const auto image = draw (c.id, c.bounds, 1.0);

        EXPECT_TRUE (isAccent (pixelAt (image, c.insideX, arcCentreY, scale))) << c.id;
        EXPECT_FALSE (isAnything (pixelAt (image, c.outsideX, arcCentreY, scale))) << c.id;
        // The arc is drawn as a text-colour line at the crossing point and is narrower than 4
        // units on each side.
        EXPECT_TRUE (isText (pixelAt (image, c.arcX, arcCentreY, scale))) << c.id;
        EXPECT_FALSE (isText (pixelAt (image, c.arcX + 4.0f, arcCentreY, scale))) << c.id;
        EXPECT_FALSE (isText (pixelAt (image, c.arcX - 4.0f, arcCentreY, scale))) << c.id;

        // The bar is narrowest level with the scope's centre and widens towards its bottom.
        const auto row = [&] (float y)
        {
            // Measures the fill's width on a single image row at height y.
            return boundsWhere (image, isAccent, scale, { 0, (int) (y * scale), image.getWidth(), 1 }).getWidth();
        };

        // The curve pulls the inner edge back toward the slider's outer side level with the
        // scope's centre, so the row at y 170 is more than 10 wider.
        EXPECT_GT (row (170.0f), row (arcCentreY) + 10.0f) << c.id;
    }
}

TEST_F (MainSliderLookTest, UnknownIdIsDrawnAndLabelledAsTheSideSlider)
{
    const auto side = draw ("stereoize", sideSliderBounds, 0.7);
    EXPECT_EQ (title.getText(), "Stereoize");

    // Cleared so the next draw has to write the title again.
    title.setText ({}, juce::dontSendNotification);
    const auto other = draw ("other", sideSliderBounds, 0.7);
    EXPECT_EQ (title.getText(), "Stereoize");

    // An unknown ID gives the same pixels as the side slider.
    for (int y = 0; y < side.getHeight(); ++y)
        for (int x = 0; x < side.getWidth(); ++x)
            ASSERT_EQ (side.getPixelAt (x, y).getARGB(), other.getPixelAt (x, y).getARGB()) << x << ", " << y;

    draw ("width", midSliderBounds, 0.7);
    EXPECT_EQ (title.getText(), "Width");
}

TEST_F (MainSliderLookTest, HeightsBeyondTheCircleMeetItsVerticalThroughTheCentre)
{
    // A small scope beside a tall slider: the top and bottom lie farther than the radius from
    // the centre, so the bar's inner edge runs down through x 80 there.
    scope.setBounds (60, 80, 40, 40);
    // The scope's centre is at x 80, so the inner edge runs vertically through x 80 where the
    // slider extends past the circle.
    const auto image = draw ("width", { 0, 0, 100, 200 }, 1.0);

    EXPECT_TRUE (isAccent (pixelAt (image, 40.0f, 10.0f, scale)));
    EXPECT_TRUE (isAccent (pixelAt (image, 75.0f, 10.0f, scale)));
    EXPECT_FALSE (isAccent (pixelAt (image, 86.0f, 10.0f, scale)));
    EXPECT_TRUE (isAccent (pixelAt (image, 40.0f, 190.0f, scale)));
    EXPECT_FALSE (isAccent (pixelAt (image, 86.0f, 190.0f, scale)));
}

TEST_F (MainSliderLookTest, EmptyScopeAreaLeavesAStraightInnerEdge)
{
    Vectorscope unlaidOut { processor, lineWidths };
    editor.addAndMakeVisible (unlaidOut);
    // Placed but never given a size, so its scope area is empty.
    unlaidOut.setTopLeftPosition (50, 0);
    ASSERT_TRUE (unlaidOut.getScopeArea().isEmpty());

    MainSideSlidersLook emptyScopeLook { processor, unlaidOut, &title, lineWidths };
    slider.setLookAndFeel (&emptyScopeLook);
    // With no arc to follow, the inner edge stays straight: fill at x 30, the edge line at x 50
    // and nothing at x 60, for every row.
    const auto image = draw ("width", { 0, 0, 100, 200 }, 1.0);

    for (const auto y : { 10.0f, 100.0f, 190.0f })
    {
        EXPECT_TRUE (isAccent (pixelAt (image, 30.0f, y, scale))) << y;
        EXPECT_TRUE (isText (pixelAt (image, 50.0f, y, scale))) << y;
        EXPECT_FALSE (isAnything (pixelAt (image, 60.0f, y, scale))) << y;
    }

    // Restores the fixture's look before emptyScopeLook goes out of scope at the end of the test.
    slider.setLookAndFeel (&look);
}

TEST_F (MainSliderLookTest, MouseMapsOntoTheFullLength)
{
    // A thumb radius of 0 lets the whole track length map onto the value range.
    EXPECT_EQ (look.getSliderThumbRadius (slider), 0);
}

//==============================================================================
namespace
{
// A 100 × 20 horizontal bar with a stroke of 4; the label receives the channel name.
class NoiseBarLookTest : public MeterFixture
{
protected:
    NoiseBarLookTest()
    {
        lineWidths.set (4.0f);
        slider.setRange (0.0, 1.0);
        slider.setLookAndFeel (&look);
        slider.setBounds (0, 0, 100, 20);
    }

    ~NoiseBarLookTest() override { slider.setLookAndFeel (nullptr); }

    juce::Image draw (const juce::String& id, double value)
    {
        slider.setComponentID (id);
        slider.setValue (value, juce::dontSendNotification);
        return render (slider, scale);
    }

    void setBypass (const juce::String& id, bool on)
    {
        // Sends a normalised 1 or 0 to the bypass parameter with listeners notified.
        processor.apvts.getParameter (id)->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    juce::Label label;
    NoiseAmountSlidersLook look { processor, &label, lineWidths };
    juce::Slider slider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
};
} // namespace

TEST_F (NoiseBarLookTest, FillsFromTheLeftUpToTheValue)
{
    // Inner rectangle (2, 2, 96, 16), outline 4 wide.
    EXPECT_TRUE (accentPixels (draw ("noiseMidAmt", 0.0)).empty());

    const auto half = boundsWhere (draw ("noiseMidAmt", 0.5), isAccent, scale);
    EXPECT_NEAR (half.getX(), 4.0f, 1.0f);
    // Half fill: the inner rectangle spans x 2 to 98, so half of 96 ends at x 50.
    EXPECT_NEAR (half.getRight(), 50.0f, 0.5f);

    const auto full = boundsWhere (draw ("noiseMidAmt", 1.0), isAccent, scale);
    EXPECT_NEAR (full.getX(), 4.0f, 1.0f);
    EXPECT_NEAR (full.getRight(), 96.0f, 1.0f);
    EXPECT_NEAR (full.getY(), 4.0f, 1.0f);
    EXPECT_NEAR (full.getBottom(), 16.0f, 1.0f);
}

TEST_F (NoiseBarLookTest, BypassedChannelFadesTheFillButNotTheOutline)
{
    struct Case
    {
        juce::String id, bypassID, otherBypassID;
    };

    for (const auto& c : { Case { "noiseMidAmt", "bypassNoiseMid", "bypassNoiseSide" },
                           Case { "noiseSideAmt", "bypassNoiseSide", "bypassNoiseMid" } })
    {
        // Only the bar's own channel counts.
        setBypass (c.otherBypassID, true);
        // Bypassing the other channel leaves this bar at full accent.
        EXPECT_EQ (pixelAt (draw (c.id, 0.8), 40.0f, 10.0f, scale), accent) << c.id;

        setBypass (c.bypassID, true);
        const auto image = draw (c.id, 0.8);
        const auto fill = pixelAt (image, 40.0f, 10.0f, scale);

        // The bypassed fill keeps the accent hue but drops to alpha 0x33, while the outline row at
        // y 2 keeps the full text colour.
        EXPECT_EQ (fill.getAlpha(), 0x33) << c.id;
        EXPECT_EQ (fill.withAlpha ((juce::uint8) 0xff), accent) << c.id;
        EXPECT_EQ (pixelAt (image, 50.0f, 2.0f, scale), text) << c.id;

        // The fill keeps its length.
        EXPECT_NE (pixelAt (image, 70.0f, 10.0f, scale).getAlpha(), 0) << c.id;
        EXPECT_EQ (pixelAt (image, 85.0f, 10.0f, scale).getAlpha(), 0) << c.id;

        // Both bypasses are cleared so the next case starts unbypassed.
        setBypass (c.bypassID, false);
        setBypass (c.otherBypassID, false);
        EXPECT_EQ (pixelAt (draw (c.id, 0.8), 40.0f, 10.0f, scale), accent) << c.id;
    }
}

TEST_F (NoiseBarLookTest, IdleLabelNamesTheChannel)
{
    struct Case
    {
        juce::String id, label;
    };

    // An unknown ID is labelled as the side channel.
    for (const auto& c : { Case { "noiseMidAmt", "Noise Mid" }, Case { "noiseSideAmt", "Noise Side" }, Case { "other", "Noise Side" } })
    {
        draw (c.id, 0.3);
        EXPECT_EQ (label.getText(), c.label) << c.id;
    }

    // As with the main bar, a zero thumb radius maps the full length.
    EXPECT_EQ (look.getSliderThumbRadius (slider), 0);
}
