/*
 * Builds, lays out and paints the editor's top strip. The constructor ties the power toggle to the
 * "bypassAll" parameter and gives the gear a click handler that shows the settings panel.
 * resized() cuts the strip into bounds fields in a fixed order, and paint() reads those fields
 * back. paint() also hands the current theme's colours to both button looks on every repaint.
 */
#include "TopBar.h"

//==============================================================================
TopBar::TopBar (QELMAudioProcessor& processorToUse, QN::PreferencesManager&, SettingsPanel& settingsPanelToUse,
                const LineWidths& widths)
    : audioProcessor (processorToUse),
      settingsPanel (settingsPanelToUse),
      lineWidths (widths)
{
    bypassIconPath.loadPathFromData (QN::PathDatas::bypassPathData, sizeof (QN::PathDatas::bypassPathData));

    // The look keeps its own copy of the icon, and bypassIconPath stays loaded for the editor's
    // bypass overlay.
    bypassAllLook.icon = bypassIconPath;
    bypassAllButton.setLookAndFeel (&bypassAllLook);
    // The attachment keeps the toggle and the parameter in step both ways; the settings button has
    // no parameter and acts only through onClick.
    bypassAllAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        audioProcessor.apvts, "bypassAll", bypassAllButton);
    addAndMakeVisible (bypassAllButton);

    settingsButtonLook.icon.loadPathFromData (QN::PathDatas::settingsButtonPathData,
                                              sizeof (QN::PathDatas::settingsButtonPathData));
    settingsButton.setLookAndFeel (&settingsButtonLook);

    // The panel is built after this bar, so it is only touched once the user clicks.
    settingsButton.onClick = [this]
    {
        settingsPanel.setVisible (true);
        // Both flags are set, so once shown the overlay and its children take the clicks.
        settingsPanel.setInterceptsMouseClicks (true, true);
    };
    addAndMakeVisible (settingsButton);
}

TopBar::~TopBar() = default;

//==============================================================================
void TopBar::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    area = { 0, 0, w, h };

    // Each button slot takes about a tenth of the width from either end. With w = 400 that is
    // about 40 px each, which leaves 320 for the middle.
    const auto a = QN::pixelsDividedBy ((float) w, 10.0f);
    bypassButtonBounds = area.removeFromLeft (a);
    settingsButtonBounds = area.removeFromRight (a);

    // A quarter of what is left goes to each line and the title keeps the rest. From 320 that is
    // about 80 px per line and 160 for the title.
    const auto d = QN::pixelsDividedBy ((float) area.getWidth(), 4.0f);
    leftLineBounds = area.removeFromLeft (d);
    rightLineBounds = area.removeFromRight (d);
    titleBounds = area;

    const auto v = QN::pixelsDividedBy ((float) h, 4.0f);

    // Trimming a quarter of the height from the top and the bottom leaves the buttons about half
    // as tall as the strip, e.g. 20 px of 40.
    for (auto* bounds : { &bypassButtonBounds, &settingsButtonBounds })
    {
        bounds->removeFromTop (v);
        bounds->removeFromBottom (v);
    }

    // A seventh is cut from each line's outer end, so neither line runs up against its button.
    leftLineBounds.removeFromLeft (QN::pixelsDividedBy ((float) leftLineBounds.getWidth(), 7.0f));
    rightLineBounds.removeFromRight (QN::pixelsDividedBy ((float) rightLineBounds.getWidth(), 7.0f));

    bypassAllButton.setBounds (bypassButtonBounds);
    settingsButton.setBounds (settingsButtonBounds);

    // The stroke width is read from lineWidths at each layout, and paint() strokes with the width
    // from the last resize.
    lineStroke.setStrokeThickness (lineWidths.full);
}

void TopBar::paint (juce::Graphics& g)
{
    const auto& theme = audioProcessor.themeManager.getCurrentTheme();
    const auto lw = lineWidths.full;

    g.setColour (theme.text);

    // Both line areas come from the same row, so the left one's vertical middle serves for both.
    const auto y = (float) leftLineBounds.getY() + (float) leftLineBounds.getHeight() * 0.5f;
    juce::Path lines;
    // Each end is inset by a full line width, so the round caps stay inside the line bounds.
    lines.startNewSubPath ((float) leftLineBounds.getX() + lw, y);
    lines.lineTo ((float) leftLineBounds.getRight() - lw, y);
    lines.startNewSubPath ((float) rightLineBounds.getX() + lw, y);
    lines.lineTo ((float) rightLineBounds.getRight() - lw, y);
    g.strokePath (lines, lineStroke);

    // The font height is the title height divided by 1.2, e.g. about 33 for a 40 px title.
    g.setFont (QN::getFontDaysOne ((float) titleBounds.getHeight() / 1.2f));
    g.drawText ("QELM", titleBounds.toFloat(), juce::Justification::centred, true);

    // The buttons paint after this, so they already draw in these colours.
    bypassAllLook.iconColour = { theme.text, theme.background };
    settingsButtonLook.iconColour = { theme.text, theme.accent };

    for (auto* look : { &bypassAllLook, &settingsButtonLook })
    {
        // Outline and background colours are fixed and the same for both looks; only the icon
        // colours follow the theme.
        look->outlineColour = juce::Colour (0xff292929);
        look->backgroundColour = { juce::Colour (0xffbebebe), juce::Colour (0xfff24f4f) };
    }
}
