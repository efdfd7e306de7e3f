/*
 * Tests the combo-box look and feel by attaching it to a real 120 by 30 box and rendering.
 * makeSettingsLook sets divisors whose lengths follow from the box size, Box attaches the look and
 * lays out the box, and the rendered pixels and ink bounds are compared with those lengths.
 * Drawing a box records lastBoxWidth and outlineThickness in the look, and popup sizing and the
 * popup frame read them later. This is why several popup tests render a box first. Other tests
 * cover fitTextToWidth, which shortens text until it fits a width.
 */
#include <gtest/gtest.h>

#include <QN_Components/QN_Components.h>

namespace
{
using Look = QN::SimpleDropdownLook;

// The two colours differ clearly, so each pixel can be traced to the outline, the fill or the
// arrows.
const juce::Colour foreground (0xff2040c0), background (0xfff0e0d0);

/** A look with the settings panel's values. */
std::unique_ptr<Look> makeSettingsLook (bool showArrows = true, Look::Style style = Look::outlined)
{
    // The constructor's arguments are the style, the label justification and whether arrows are
    // drawn.
    auto look = std::make_unique<Look> (style, juce::Justification::left, showArrows);
    // On a 120 by 30 box these values give an arrow area of 120 / 4.2 = 28.57, an outline of 30 /
    // 8 = 3.75, a corner of 30 / 5 = 6 and a text indent of 120 / 15 = 8.
    look->arrowAreaDivisor = 4.2f;
    look->arrowWidthDivisor = 3.0f;
    look->arrowHeightDivisor = 1.0f;
    look->outlineDivisor = 8.0f;
    look->cornerDivisor = 5.0f;
    look->textMarginDivisor = 15.0f;
    look->textIndentDivisor = 15.0f;
    look->foregroundColour = foreground;
    look->backgroundColour = background;
    // The label takes boxFont; itemFont serves the popup items.
    look->boxFont = QN::getFontDaysOne (15.0f);
    look->itemFont = QN::getFontDaysOne (16.0f);
    return look;
}

/** A 120 by 30 box with three items, the second selected. */
struct Box
{
    // The look is attached before items and bounds are set, so the look lays out the label when
    // setBounds runs.
    explicit Box (Look& look)
    {
        box.setLookAndFeel (&look);
        // Item IDs start at 1, so "Light" has ID 2 and is the one selected.
        box.addItemList ({ "Dark", "Light", "Nightsky" }, 1);
        box.setSelectedId (2, juce::dontSendNotification);
        box.setBounds (0, 0, 120, 30);
    }

    // The look belongs to the caller and outlives this Box; detaching here keeps the box from
    // using it after it is gone.
    ~Box() { box.setLookAndFeel (nullptr); }

    // The label is found among the box's children rather than kept, and a box without one throws.
    juce::Label& label()
    {
        for (auto* child : box.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child))
                return *l;

        throw std::runtime_error ("combo box without label");
    }

    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, 120, 30, true);
        juce::Graphics g (image);
        // paint draws only the box's own background, outline and arrows, so ink found in the image
        // always comes from the look.
        box.paint (g); // the box alone, without its label's text
        return image;
    }

    juce::ComboBox box;
};

/** Bounds of the pixels in `region` whose alpha exceeds half. */
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> region)
{
    // Starts empty; any marks the first opaque pixel, so a region without ink returns an empty
    // rectangle.
    juce::Rectangle<int> ink;
    bool any = false;

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 127)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                ink = any ? ink.getUnion (pixel) : pixel;
                any = true;
            }

    return ink;
}

// fitTextToWidth shortens its argument in place, so a copy is passed.
juce::String fitted (const Look& look, int maxWidth, const juce::Font& font, const juce::String& text)
{
    auto result = text;
    look.fitTextToWidth (maxWidth, font, result);
    return result;
}

int widthOf (const juce::Font& font, const juce::String& text)
{
    // Rounded up, so a text given exactly its own width counts as fitting.
    return (int) std::ceil (font.getStringWidthFloat (text));
}
// A divisor that is not a positive finite number draws as no length at all; a tiny one gives a
// bounded length, which the popup's frame takes too.
TEST (SimpleDropdownLook, DivisorsOutOfRangeDrawWithNoOrBoundedLengths)
{
    // All length divisors get one value; the box image is returned, and outlineThickness is
    // reported through outline.
    const auto draw = [] (float divisor, float& outline)
    {
        auto look = makeSettingsLook();
        look->outlineDivisor = look->cornerDivisor = divisor;
        look->arrowAreaDivisor = look->arrowWidthDivisor = look->arrowHeightDivisor = divisor;
        Box b (*look);
        const auto image = b.render();
        outline = look->outlineThickness;

        // The popup background is drawn too, so it must cope with the same outline.
        juce::Image popup (juce::Image::ARGB, 120, 90, true);
        juce::Graphics g (popup);
        look->drawPopupMenuBackground (g, 120, 90);
        return image;
    };

    float outline = 0.0f;
    // 30 / 1e-30 would be 3e31, but the outline is capped at 1e6.
    draw (1.0e-30f, outline);
    EXPECT_EQ (outline, 1.0e6f);

    // An infinite divisor legitimately gives zero lengths, so its image is the reference for no
    // length at all.
    const auto noLengths = draw (std::numeric_limits<float>::infinity(), outline);

    // Zero, negative zero, a negative number and NaN must each give outline 0 and the reference
    // image, pixel for pixel.
    for (const auto divisor : { 0.0f, -0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE (divisor);
        const auto image = draw (divisor, outline);
        EXPECT_EQ (outline, 0.0f);

        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 120; ++x)
                ASSERT_EQ (image.getPixelAt (x, y), noLengths.getPixelAt (x, y)) << x << ", " << y;
    }
}

} // namespace

//==============================================================================
TEST (SimpleDropdownLook, StartsWithItsInitialValues)
{
    Look look (Look::filled, juce::Justification::centred, false);

    // lastBoxWidth 0 and an outlineThickness of 10 hold until a box is drawn; the popup frame test
    // relies on the 10.
    EXPECT_EQ (look.lastBoxWidth, 0);
    EXPECT_EQ (look.style, Look::filled);
    EXPECT_FALSE (look.showArrows);
    EXPECT_EQ (look.arrowWidthDivisor, 5.0f);
    EXPECT_EQ (look.arrowHeightDivisor, 1.85f);
    EXPECT_EQ (look.arrowAreaDivisor, 7.0f);
    EXPECT_EQ (look.outlineDivisor, 8.0f);
    EXPECT_EQ (look.cornerDivisor, 5.0f);
    EXPECT_EQ (look.outlineThickness, 10.0f);
    EXPECT_EQ (look.textIndent, 0);
    EXPECT_EQ (look.textMarginDivisor, 10.0f);
    EXPECT_EQ (look.textIndentDivisor, 10.0f);
    EXPECT_EQ (look.popupDirection, juce::PopupMenu::Options::PopupDirection::downwards);
    EXPECT_EQ (look.justification, juce::Justification (juce::Justification::centred));
    EXPECT_EQ (look.backgroundColour, juce::Colour (0xfff1f1f1));
    EXPECT_EQ (look.foregroundColour, juce::Colour (0xff0d0c0d));
    EXPECT_EQ (look.boxFont, juce::Font());
    EXPECT_EQ (look.itemFont, juce::Font());

    // Up-and-down arrows, 11.8 by 12.5.
    const auto arrows = look.arrowsPath.getBounds();
    EXPECT_NEAR (arrows.getWidth(), 11.8f, 0.3f);
    EXPECT_NEAR (arrows.getHeight(), 12.5f, 0.3f);
}

//==============================================================================
TEST (SimpleDropdownLook, FitTextLeavesTextThatFitsExactly)
{
    Look look (Look::outlined, juce::Justification::left, true);
    const auto font = QN::getFontDaysOne (20.0f);
    // The exact rounded-up width of "Nightsky" must keep it whole, and one pixel less must shorten
    // it.
    const auto width = widthOf (font, "Nightsky");

    EXPECT_EQ (fitted (look, width, font, "Nightsky"), "Nightsky");
    EXPECT_EQ (fitted (look, width + 50, font, "Nightsky"), "Nightsky");
    EXPECT_NE (fitted (look, width - 1, font, "Nightsky"), "Nightsky");
    // An empty text fits a width of 0 and stays empty, unlike the cases below that fail to fit.
    EXPECT_EQ (fitted (look, 0, font, ""), "");
}

TEST (SimpleDropdownLook, FitTextTriesEverShorterHeadsThenEllipsisAlone)
{
    Look look (Look::outlined, juce::Justification::left, true);
    const auto font = QN::getFontDaysOne (20.0f);
    // Each candidate drops one more character before the ellipsis.
    const juce::StringArray candidates { "Night...", "Nigh...", "Nig...", "Ni...", "N...", "..." };

    // Strictly falling widths mean that each candidate's own width selects that candidate and no
    // shorter one.
    for (int i = 1; i < candidates.size(); ++i)
        ASSERT_LT (widthOf (font, candidates[i]), widthOf (font, candidates[i - 1]));

    // The whole word must be wider than the first candidate, or the search would never shorten it.
    ASSERT_GT (widthOf (font, "Nightsky"), widthOf (font, "Night..."));

    for (const auto& candidate : candidates)
    {
        EXPECT_EQ (fitted (look, widthOf (font, candidate), font, "Nightsky"), candidate);
        EXPECT_EQ (fitted (look, widthOf (font, candidate) + 1, font, "Nightsky"), candidate);
    }

    // "..." ends the search even when it does not fit.
    EXPECT_EQ (fitted (look, widthOf (font, "...") - 1, font, "Nightsky"), "...");
    EXPECT_EQ (fitted (look, 0, font, "Nightsky"), "...");
    // The empty text still becomes "..." here, because it cannot fit a negative width.
    EXPECT_EQ (fitted (look, -5, font, ""), "...");
    EXPECT_EQ (fitted (look, 1, font, "abc"), "...");
}

TEST (SimpleDropdownLook, FitTextCountsCharactersNotBytes)
{
    Look look (Look::outlined, juce::Justification::left, true);
    const auto font = QN::getFontDaysOne (20.0f);
    const auto text = juce::String::fromUTF8 ("\xc3\x9c\x62\x65\x72\x67\xc3\xa4\x6e\x67\x65"); // "Übergänge"
    const auto expected = text.substring (0, 6) + "...";                                       // 9 - 3 characters

    // The width of the six-character head plus the ellipsis selects exactly that head, which needs
    // the cut to fall on characters.
    EXPECT_EQ (fitted (look, widthOf (font, expected), font, text), expected);
}

//==============================================================================
TEST (SimpleDropdownLook, BoxOfWorkedExampleGetsItsLayout)
{
    auto look = makeSettingsLook();
    Box b (*look);

    // Placed while the box lays itself out.
    EXPECT_EQ (b.label().getBounds(), juce::Rectangle<int> (8, 0, 104, 30));
    EXPECT_EQ (look->textIndent, 8);
    EXPECT_EQ (b.label().getJustificationType(), juce::Justification (juce::Justification::left));
    EXPECT_EQ (b.label().getFont(), look->boxFont);
    // With no border, the label's text starts right at the indent.
    EXPECT_EQ (b.label().getBorderSize(), juce::BorderSize<int> (0));

    const auto image = b.render();
    // Rendering records the box width and sets the outline to 30 / 8.
    EXPECT_EQ (look->lastBoxWidth, 120);
    EXPECT_FLOAT_EQ (look->outlineThickness, 3.75f);
    EXPECT_EQ (b.box.findColour (juce::ComboBox::textColourId), foreground);

    // Outline 3.75 inside the edge, corner 6.
    EXPECT_EQ (image.getPixelAt (60, 0), foreground);
    EXPECT_EQ (image.getPixelAt (60, 2), foreground);
    EXPECT_EQ (image.getPixelAt (60, 5).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (0, 15), foreground);
    EXPECT_EQ (image.getPixelAt (0, 9), foreground);
    EXPECT_EQ (image.getPixelAt (9, 0), foreground);
    // The corner radius of 6 leaves the corner pixels clear, while (0, 9) and (9, 0) lie beyond
    // the curve.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);

    // Arrow area 28.57 wide at the right end, icon area 9.52 x 30 centred in it.
    const auto arrows = look->arrowsPath.getBounds();
    // The icon area is 120 / 4.2 / 3 = 9.52 wide and 30 / 1 high. The scale is min (9.52 / 11.8,
    // 30 / 12.5) = 0.81, so the icon is about 9.5 by 10.1, centred at x 120 - 14.29 = 105.7 and y
    // 15.
    const auto scale = juce::jmin ((120.0f / 4.2f / 3.0f) / arrows.getWidth(), 30.0f / arrows.getHeight());
    const auto expected = juce::Rectangle<float> (arrows.getWidth() * scale, arrows.getHeight() * scale)
                              .withCentre ({ 120.0f - 120.0f / 4.2f / 2.0f, 15.0f });
    // This region skips the outline at the top, bottom and right edges, so only the arrows are
    // measured.
    const auto ink = inkBounds (image, { 60, 5, 55, 20 });

    EXPECT_NEAR ((float) ink.getX(), expected.getX(), 1.0f);
    EXPECT_NEAR ((float) ink.getRight(), expected.getRight(), 1.0f);
    EXPECT_NEAR ((float) ink.getY(), expected.getY(), 1.0f);
    EXPECT_NEAR ((float) ink.getBottom(), expected.getBottom(), 1.0f);
    // The arrow tip is solid foreground, not just an anti-aliased edge.
    EXPECT_EQ (image.getPixelAt (ink.getCentreX(), ink.getY() + 2), foreground);
}

TEST (SimpleDropdownLook, WithoutArrowsNothingElseMoves)
{
    auto look = makeSettingsLook (false);
    Box b (*look);
    const auto image = b.render();

    // The label keeps the same bounds with or without arrows.
    EXPECT_TRUE (inkBounds (image, { 60, 5, 55, 20 }).isEmpty());
    EXPECT_EQ (b.label().getBounds(), juce::Rectangle<int> (8, 0, 104, 30));
    EXPECT_EQ (image.getPixelAt (60, 0), foreground);
}

TEST (SimpleDropdownLook, FilledBoxHasNoOutline)
{
    auto look = makeSettingsLook (false, Look::filled);
    Box b (*look);
    const auto image = b.render();

    // The filled style paints background where the outline would be and inside as well.
    EXPECT_EQ (image.getPixelAt (60, 1), background);
    EXPECT_EQ (image.getPixelAt (60, 15), background);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    // outlineThickness is still computed for the filled style.
    EXPECT_FLOAT_EQ (look->outlineThickness, 3.75f);
}

TEST (SimpleDropdownLook, NothingSelectedTextGoesToTheLabel)
{
    auto look = makeSettingsLook();
    Box b (*look);
    b.box.setTextWhenNothingSelected ("Pick one");

    juce::Image image (juce::Image::ARGB, 120, 30, true);
    juce::Graphics g (image);
    // This call draws nothing itself; it passes the text to the label instead.
    look->drawComboBoxTextWhenNothingSelected (g, b.box, b.label());

    EXPECT_EQ (b.label().getText(), "Pick one");
    EXPECT_TRUE (inkBounds (image, image.getBounds()).isEmpty());
}

//==============================================================================
TEST (SimpleDropdownLook, PopupOptionsFollowTheBox)
{
    auto look = makeSettingsLook();
    look->popupDirection = juce::PopupMenu::Options::PopupDirection::upwards;
    Box b (*look);

    // The options target the box and keep the selected ID 2 visible. They take the box's width of
    // 120 as their minimum and 33 as the item height for this 30-high box, while the column limits
    // stay at the defaults.
    const auto options = look->getOptionsForComboBoxPopupMenu (b.box, b.label());
    EXPECT_EQ (options.getTargetComponent(), &b.box);
    EXPECT_EQ (options.getItemThatMustBeVisible(), 2);
    EXPECT_EQ (options.getMinimumWidth(), 120);
    EXPECT_EQ (options.getStandardItemHeight(), 33);
    EXPECT_EQ (options.getPreferredPopupDirection(), juce::PopupMenu::Options::PopupDirection::upwards);
    EXPECT_EQ (options.getInitiallySelectedItemId(), 0);
    EXPECT_EQ (options.getMaximumNumColumns(), juce::PopupMenu::Options().getMaximumNumColumns());
    EXPECT_EQ (options.getMinimumNumColumns(), juce::PopupMenu::Options().getMinimumNumColumns());

    // Rendering records lastBoxWidth 120 for the sizing calls below.
    b.render();

    for (const auto separator : { false, true })
    {
        // The odd starting values show which outputs are written.
        int width = 77, height = 5;
        // With the box's options the width stays untouched and the height becomes the standard 33.
        // With default options the width falls back to the last box drawn, and a separator changes
        // neither.
        look->getIdealPopupMenuItemSizeWithOptions ("Nightsky", separator, 33, width, height, options);
        EXPECT_EQ (width, 77);
        EXPECT_EQ (height, 33);

        look->getIdealPopupMenuItemSizeWithOptions ("Nightsky", separator, 33, width, height, juce::PopupMenu::Options());
        EXPECT_EQ (width, 120); // the width of the box last drawn
        EXPECT_EQ (height, 33);
    }
}

TEST (SimpleDropdownLook, PopupFrameIsTenPixelsUntilABoxIsDrawn)
{
    auto look = makeSettingsLook();
    // Counts foreground columns from the left along row 30, up to 50, to measure the frame's
    // thickness.
    const auto frameWidth = [&look]
    {
        juce::Image image (juce::Image::ARGB, 100, 60, true);
        juce::Graphics g (image);
        look->drawPopupMenuBackground (g, 100, 60);

        // The inside is background, and the corner pixels show a square frame without rounding.
        EXPECT_EQ (image.getPixelAt (50, 30), background);
        EXPECT_EQ (image.getPixelAt (0, 0), foreground);
        EXPECT_EQ (image.getPixelAt (99, 59), foreground);

        int width = 0;

        while (width < 50 && image.getPixelAt (width, 30) == foreground)
            ++width;

        return width;
    };

    // Before any box is drawn, the frame uses the initial outline of 10.
    EXPECT_EQ (frameWidth(), 10);

    Box b (*look);
    b.render();
    EXPECT_EQ (frameWidth(), 3); // 3.75: the fourth column is only partly covered
}

TEST (SimpleDropdownLook, PopupItemsDrawPlainTextAtTheIndent)
{
    auto look = makeSettingsLook();
    Box b (*look);
    // A 200 by 33 item, the height the popup options give.
    const juce::Rectangle<int> item (0, 0, 200, 33);
    // A red text colour is passed, but the text comes out in foreground.
    const juce::Colour ignored (0xffff0000);

    const auto draw = [&] (const juce::String& text, bool highlighted, bool subMenu)
    {
        juce::Image image (juce::Image::ARGB, item.getWidth(), item.getHeight(), true);
        juce::Graphics g (image);
        // The arguments mark the item as active and ticked, with a shortcut, and the plain image
        // below shows that neither a tick nor the shortcut is drawn.
        look->drawPopupMenuItem (g, item, false, true, highlighted, true, subMenu, text, "Ctrl+D", nullptr, &ignored);
        return image;
    };

    const auto plain = draw ("Dark", false, false);
    const auto ink = inkBounds (plain, plain.getBounds());
    // The text starts at the box's indent of 8, plus up to two pixels of glyph side bearing.
    EXPECT_GE (ink.getX(), 8);
    EXPECT_LE (ink.getX(), 10);
    EXPECT_NEAR (ink.getBottom(), 22, 1); // baseline at 33 / 1.45, truncated
    EXPECT_EQ (plain.getPixelAt (150, 5).getAlpha(), 0); // no highlight, no shortcut text
    EXPECT_EQ (plain.getPixelAt (190, 16).getAlpha(), 0);

    bool foundSolidForeground = false;

    for (int y = ink.getY(); y < ink.getBottom(); ++y)
        for (int x = ink.getX(); x < ink.getRight(); ++x)
            foundSolidForeground = foundSolidForeground || plain.getPixelAt (x, y) == foreground;

    EXPECT_TRUE (foundSolidForeground);

    // A highlighted item draws its text about 1.1 times larger in both directions, not on a
    // highlight fill.
    const auto highlighted = inkBounds (draw ("Dark", true, false), item);
    EXPECT_NEAR ((float) highlighted.getHeight() / (float) ink.getHeight(), 1.1f, 0.06f);
    EXPECT_NEAR ((float) highlighted.getWidth() / (float) ink.getWidth(), 1.1f, 0.06f);

    // Long text is fitted, so it ends near 8 + 170 and never beyond it.
    const auto longText = inkBounds (draw ("A theme name far too long for any popup menu", false, false), item);
    EXPECT_LE (longText.getRight(), 8 + 170 + 1);
    EXPECT_GT (longText.getRight(), 8 + 170 - 20);

    // Sub-menu arrow: at most 200 / 7 wide at the right end, 33 / 2.2 high, centred.
    const auto withArrow = draw ("Dark", false, true);
    const auto arrow = inkBounds (withArrow, { 150, 0, 50, 33 });
    ASSERT_FALSE (arrow.isEmpty());
    // The arrow lies within the last 200 / 7 = 28.6 columns, that is at x 171 or later.
    EXPECT_GE (arrow.getX(), 200 - 29);
    EXPECT_NEAR (arrow.getHeight(), 15, 1);
    EXPECT_NEAR (arrow.getCentreY(), 16, 1);
    // Its centre is at 200 - 14.3 = 185.7 across and at 16.5 down, and it is 33 / 2.2 = 15 high.
    EXPECT_NEAR (arrow.getCentreX(), 200.0f - 200.0f / 7.0f / 2.0f, 2.0f);

    const auto highlightedArrow = inkBounds (draw ("Dark", true, true), { 150, 0, 50, 33 });
    EXPECT_NEAR (highlightedArrow.getHeight(), 14, 1); // 33 / 2.4
    // The highlighted arrow is shorter, while the highlighted text grows.
    EXPECT_LT (highlightedArrow.getHeight(), arrow.getHeight());
}
