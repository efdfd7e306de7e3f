/*
 * Implements the dropdown look. drawComboBox draws the box and the arrows icon and records the box
 * width and outline thickness. positionComboBoxText places the label and sets the text indent. The
 * popup-menu overrides then read those recorded values to size the popup and draw its frame and
 * items. Each item's text is first shortened by fitTextToWidth. The box must therefore be drawn
 * and positioned before its popup opens for the popup to match it.
 */
namespace QN
{

namespace DropdownGeometry
{

// Fills a copy of `path`, scaled uniformly as large as fits inside `area` and centred in it.
void fillFitted (juce::Graphics& g, juce::Path path, juce::Rectangle<float> area)
{
    // Skips a non-finite or empty area and a path without bounds, where no fitting transform can
    // be computed.
    if (! area.isFinite() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f || path.getBounds().isEmpty())
        return;

    // The path arrives by value, so scaling it leaves the caller's path unchanged.
    path.applyTransform (path.getTransformToScaleToFit (area, true, juce::Justification::centred));
    g.fillPath (path);
}
} // namespace DropdownGeometry

using namespace DropdownGeometry;

SimpleDropdownLook::SimpleDropdownLook (Style styleToUse, const juce::Justification& justificationToUse,
                                        bool showArrowsToUse)
    : style (styleToUse),
      showArrows (showArrowsToUse),
      justification (justificationToUse)
{
    // Loaded once; drawComboBox fits a copy of it on every paint.
    arrowsPath.loadPathFromData (PathDatas::arrows, sizeof (PathDatas::arrows));
}

SimpleDropdownLook::~SimpleDropdownLook() = default;

//==============================================================================
void SimpleDropdownLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (backgroundColour);
    g.setColour (foregroundColour);
    // Uses the thickness last recorded by drawComboBox, or 10 if no box has been drawn yet.
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), outlineThickness);
}

void SimpleDropdownLook::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                            bool, bool, bool isHighlighted, bool, bool hasSubMenu,
                                            const juce::String& text, const juce::String&,
                                            const juce::Drawable*, const juce::Colour*)
{
    auto shown = text;
    // Text may take 85% of the item width; for example a 200-wide item allows 170 pixels.
    fitTextToWidth ((int) ((float) area.getWidth() * 0.85f), itemFont, shown);

    g.setColour (foregroundColour);
    g.setFont (isHighlighted ? itemFont.withHeight (itemFont.getHeight() * 1.1f) : itemFont);
    // The baseline sits at height / 1.45, 20 pixels down in a 30-pixel item, indented by the
    // textIndent that positionComboBoxText computed.
    g.drawSingleLineText (shown,
                          area.getX() + textIndent,
                          area.getY() + (int) ((float) area.getHeight() / 1.45f),
                          justification);

    if (hasSubMenu)
    {
        juce::Path menuArrow;
        menuArrow.loadPathFromData (PathDatas::menuArrowPathData, sizeof (PathDatas::menuArrowPathData));

        const auto item = area.toFloat();
        const auto arrowWidth = juce::jmin (item.getWidth(), item.getWidth() / 7.0f);
        // The highlighted item's arrow is drawn a little smaller: 12.5 instead of 13.6 in a
        // 30-pixel item.
        const auto arrowHeight = item.getHeight() / (isHighlighted ? 2.4f : 2.2f);
        const juce::Rectangle<float> arrowArea (item.getRight() - arrowWidth,
                                                item.getCentreY() - arrowHeight / 2.0f,
                                                arrowWidth, arrowHeight);
        fillFitted (g, menuArrow, arrowArea);
    }
}

void SimpleDropdownLook::getIdealPopupMenuItemSizeWithOptions (const juce::String&, bool, int standardMenuItemHeight,
                                                               int& idealWidth, int& idealHeight,
                                                               const juce::PopupMenu::Options& options)
{
    // The standard height comes from getOptionsForComboBoxPopupMenu, box height / 0.9.
    idealHeight = standardMenuItemHeight;

    // With a minimum width set, idealWidth is left as passed and the minimum applies. Without one,
    // the popup takes the width of the box drawn last.
    if (options.getMinimumWidth() == 0)
        idealWidth = lastBoxWidth;
}

//==============================================================================
void SimpleDropdownLook::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto w = (float) box.getWidth();
    const auto h = (float) box.getHeight();

    lastBoxWidth = box.getWidth();
    // For example, a 24-high box gives an outline of 24 / 8 = 3 and a corner of 24 / 5 = 4.8.
    outlineThickness = lengthDividedBy (h, outlineDivisor);
    const auto corner = lengthDividedBy (h, cornerDivisor);

    if (style == filled)
    {
        g.setColour (backgroundColour);
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);
    }
    else
    {
        // Half the stroke inset keeps the whole outline inside the box's bounds.
        const auto inset = outlineThickness * 0.5f;
        g.setColour (foregroundColour);
        g.drawRoundedRectangle (inset, inset, juce::jmax (0.0f, w - outlineThickness),
                                juce::jmax (0.0f, h - outlineThickness), corner, outlineThickness);
    }

    if (showArrows)
    {
        // A 140×24 box gets a 20-wide arrow strip. The icon area is 4×≈13, centred in that strip,
        // and fillFitted keeps the icon's proportions within it.
        const auto arrowAreaWidth = juce::jmin (w, lengthDividedBy (w, arrowAreaDivisor));
        const juce::Rectangle<float> arrowArea (w - arrowAreaWidth, 0.0f, arrowAreaWidth, h);
        const auto iconArea = juce::Rectangle<float> (lengthDividedBy (arrowAreaWidth, arrowWidthDivisor),
                                                      lengthDividedBy (h, arrowHeightDivisor))
                                  .withCentre (arrowArea.getCentre());

        g.setColour (foregroundColour);
        fillFitted (g, arrowsPath, iconArea);
    }

    // The box hands this on to its label, so the text follows the foreground.
    box.setColour (juce::ComboBox::textColourId, foregroundColour);
}

void SimpleDropdownLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto w = box.getWidth();
    // textIndent is read later by drawPopupMenuItem. A 140-wide box gives a margin of 14 and a
    // 112-wide label.
    textIndent = pixelsDividedBy ((float) w, textIndentDivisor);
    const auto margin = pixelsDividedBy ((float) w, textMarginDivisor);

    label.setBounds (margin, 0, juce::jmax (0, w - 2 * margin), box.getHeight());
    label.setJustificationType (juce::Justification::left);
    label.setFont (boxFont);
    // No border, so the text starts exactly at the margin.
    label.setBorderSize (juce::BorderSize<int> (0));
}

juce::PopupMenu::Options SimpleDropdownLook::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withStandardItemHeight ((int) ((float) box.getHeight() / 0.9f))
        .withPreferredPopupDirection (popupDirection);
}

void SimpleDropdownLook::drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox& box, juce::Label& label)
{
    // The placeholder is written into the label rather than painted.
    label.setText (box.getTextWhenNothingSelected(), juce::dontSendNotification);
}

//==============================================================================
void SimpleDropdownLook::fitTextToWidth (int maxWidth, const juce::Font& font, juce::String& text) const
{
    const auto fits = [&] (const juce::String& candidate)
    {
        // Rounding up counts a partly covered pixel as used.
        return std::ceil (font.getStringWidthFloat (candidate)) <= (float) maxWidth;
    };

    if (fits (text))
        return;

    const auto original = text;
    const auto n = original.length();

    // Starts by dropping three characters to make room for "...". "Piano" becomes "Pi...", then
    // "P...", then "...", where i reaches n and the search stops.
    for (int i = 3;; ++i)
    {
        text = i < n ? original.substring (0, n - i) + "..." : juce::String ("...");

        if (i >= n || fits (text))
            return;
    }
}

} // namespace QN
