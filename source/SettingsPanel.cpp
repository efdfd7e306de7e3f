/*
 * Builds and lays out the settings overlay: a version label, a theme list with a gear button for
 * the custom theme, a refresh-rate list and the logo, over which the custom-theme menu opens. Both
 * lists save each choice to the user settings at once; the theme choice also sets the processor's
 * current theme and repaints the whole window, and the rate choice sets `fps`. paint() takes every
 * colour from the current theme on each pass, so a theme change reaches all children without
 * further calls. resized() cuts rows from the top of the base panel's content area and leaves the
 * remainder to the logo.
 */
#include "SettingsPanel.h"

namespace
{
/** The rectangle shrunk by dx on the left and right and dy at the top and bottom, never below zero size. */
juce::Rectangle<int> shrunk (juce::Rectangle<int> r, int dx, int dy) noexcept
{
    // Example: {0, 0, 100, 40} with dx 10 and dy 5 gives {10, 5, 80, 30}; with dx 60 the width
    // would be 100 - 120, so it is clamped to 0.
    return { r.getX() + dx, r.getY() + dy,
             juce::jmax (0, r.getWidth() - 2 * dx), juce::jmax (0, r.getHeight() - 2 * dy) };
}

void storeId (QN::PreferencesManager& preferences, const char* key, int id)
{
    // saveIfNeeded() follows each write, so a choice is on disk before the next change arrives.
    preferences.getUserSettings()->setValue (key, id);
    preferences.saveIfNeeded();
}

juce::String versionCheckAddress()
{
    // The logo's link: the maker's site with a query carrying this product's tag and version
    // string.
    return juce::String (QN::makerSiteAddress)
           + "/plugin-version-check/?product-tag=Plugin-QELM&product-version="
           + JucePlugin_VersionString;
}

// The combo item id of the custom theme; ids are index + 1, so it selects themes[10].
constexpr int customThemeId = 11;
} // namespace

//==============================================================================
SettingsPanel::SettingsPanel (QELMAudioProcessor& processorToUse,
                              QN::PreferencesManager& preferencesToUse,
                              std::function<void()> onCustomThemeChanged)
    : OverlayPanel (6.0f, 6.0f),
      customThemeMenu (6.0f, 6.0f, 40.0f, 60.0f, preferencesToUse,
                       { customColourKeys[0], customColourKeys[1], customColourKeys[2], customColourKeys[3] },
                       std::move (onCustomThemeChanged), true),
      audioProcessor (processorToUse),
      preferences (preferencesToUse),
      logo (versionCheckAddress())
{
    // Read once for the initial label colours; paint() sets them again from the theme current at
    // that time.
    const auto& theme = audioProcessor.themeManager.getCurrentTheme();

    versionLabel.setText (juce::String ("v") + JucePlugin_VersionString, juce::dontSendNotification);
    versionLabel.setColour (juce::Label::textColourId, theme.text);
    versionLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (versionLabel);

    const auto& themes = audioProcessor.themeManager.themes;

    // Ids start at 1 because a ComboBox treats id 0 as no selection.
    for (size_t i = 0; i < themes.size(); ++i)
        themeBox.addItem (themes[i].name, (int) i + 1);

    themeBox.setLookAndFeel (&themeBoxLook);
    themeBox.onChange = [this] { themeChanged(); };
    // Applied by the asynchronous notice, once the owner has finished building around the panel.
    themeBox.setSelectedId (preferences.getUserSettings()->getIntValue (themeKey, 1), juce::sendNotificationAsync);
    addAndMakeVisible (themeBox);

    guiLabel.setText ("GUI", juce::dontSendNotification);
    guiLabel.setColour (juce::Label::textColourId, theme.text);
    guiLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (guiLabel);

    for (size_t i = 0; i < fpsOptions.size(); ++i)
        fpsBox.addItem (juce::String (fpsOptions[i]), (int) i + 1);

    fpsBox.setLookAndFeel (&fpsBoxLook);
    fpsBox.onChange = [this] { fpsChanged(); };
    // With no stored value, id 2 selects fpsOptions[1], which is 60 and matches the initial `fps`.
    fpsBox.setSelectedId (preferences.getUserSettings()->getIntValue (fpsKey, 2), juce::sendNotificationAsync);
    addAndMakeVisible (fpsBox);

    fpsLabel.setText ("FPS", juce::dontSendNotification);
    fpsLabel.setColour (juce::Label::textColourId, theme.text);
    fpsLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (fpsLabel);

    customThemeButtonLook.icon.loadPathFromData (QN::PathDatas::settingsButton, sizeof (QN::PathDatas::settingsButton));
    customThemeButton.setLookAndFeel (&customThemeButtonLook);
    customThemeButton.onClick = [this] { showCustomThemeMenu(); };
    addAndMakeVisible (customThemeButton);
    // Hidden and deaf to clicks until themeChanged() sees the custom theme selected.
    customThemeButton.setVisible (false);
    customThemeButton.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (logo);

    customThemeMenu.font = QN::getFontDaysOne (20.0f);
    addAndMakeVisible (customThemeMenu);
    // Covers the whole panel once shown, but stays hidden and ignores the mouse until the gear is
    // clicked.
    customThemeMenu.setVisible (false);
    customThemeMenu.setInterceptsMouseClicks (false, false);
}

// Each widget is declared after its look, so the default order of destruction drops it first.
SettingsPanel::~SettingsPanel() = default;

//==============================================================================
void SettingsPanel::themeChanged()
{
    // Runs for user picks and for the asynchronous initial selection made in the constructor.
    const auto id = themeBox.getSelectedId();
    storeId (preferences, themeKey, id);

    // An id that names no theme (a hand-edited file) must never become an index.
    auto& themeManager = audioProcessor.themeManager;

    // Example: with 3 themes, a stored id of 7 is still saved, but the current theme stays as it
    // was.
    if (id >= 1 && id <= (int) themeManager.themes.size())
        themeManager.currentTheme = id - 1;

    const auto isCustom = id == customThemeId;
    // The gear takes the place of the arrows, so they are hidden while the custom theme is chosen.
    themeBoxLook.showArrows = ! isCustom;
    customThemeButton.setVisible (isCustom);
    customThemeButton.setInterceptsMouseClicks (isCustom, isCustom);

    // The whole window takes the new colours. This panel covers it, but may be hidden (the
    // stored theme arrives so), and a hidden component repaints nothing.
    getTopLevelComponent()->repaint();
}

void SettingsPanel::fpsChanged()
{
    const auto id = fpsBox.getSelectedId();
    // Stored before it is checked, like the theme id.
    storeId (preferences, fpsKey, id);

    // Example: id 3 sets fps to fpsOptions[2], 144.
    if (id >= 1 && id <= (int) fpsOptions.size())
        fps = fpsOptions[(size_t) id - 1];
}

void SettingsPanel::showCustomThemeMenu()
{
    customThemeMenu.setVisible (true);
    // Nothing hides the menu again in this code; the menu must do that itself.
    customThemeMenu.setInterceptsMouseClicks (true, true);
}

//==============================================================================
void SettingsPanel::paint (juce::Graphics& g)
{
    const auto& theme = audioProcessor.themeManager.getCurrentTheme();

    // Set before the base paint, which draws the panel with these two colours.
    fillColour = theme.background;
    outlineColour = theme.dimmed;
    OverlayPanel::paint (g);

    // The children paint after this in the same pass, so they already show these colours.
    versionLabel.setColour (juce::Label::textColourId, theme.dimmed);
    guiLabel.setColour (juce::Label::textColourId, theme.text);
    fpsLabel.setColour (juce::Label::textColourId, theme.text);

    logo.textColour = theme.text;
    logo.logoColour = theme.accent;

    for (auto* look : { &fpsBoxLook, &themeBoxLook })
    {
        look->backgroundColour = theme.background;
        look->foregroundColour = theme.text;
    }

    customThemeMenu.fillColour = theme.background;
    customThemeMenu.outlineColour = theme.dimmed;
    // Given in the same order as customColourKeys: background, text, dimmed, accent.
    customThemeMenu.colours = { theme.background, theme.text, theme.dimmed, theme.accent };

    customThemeButtonLook.iconColour = { theme.text, theme.accent };
    customThemeButtonLook.outlineColour = juce::Colour (0xff292929);
    customThemeButtonLook.backgroundColour = { juce::Colour (0xffbebebe), juce::Colour (0xfff24f4f) };
}

void SettingsPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // Set before the base layout runs so it uses this size; for example h = 600 gives a corner of
    // 15 and an outline of 10.
    cornerSize = (float) h / 40.0f;
    outlineThickness = (float) h / 60.0f;
    OverlayPanel::resized();

    // Set before setBounds, which lays the menu out again when its size changes.
    customThemeMenu.marginXDivisor = 10.0f;
    customThemeMenu.marginYDivisor = 5.7f;
    customThemeMenu.rowGapDivisor = 2.0f;

    for (auto* editor : { &customThemeMenu.backgroundColourEditor, &customThemeMenu.textColourEditor,
                          &customThemeMenu.dimmedColourEditor, &customThemeMenu.accentColourEditor })
        editor->fontHeightDivisor = 1.2f;

    customThemeMenu.setBounds (0, 0, w, h);

    // The rows are cut from the top of the content area, which keeps only the logo's part.
    auto& area = contentArea;
    versionLabelArea = area.removeFromTop (QN::pixelsDividedBy ((float) area.getHeight(), 4.0f));
    versionLabel.setFont (QN::getFontDaysOne ((float) versionLabelArea.getHeight() * 0.5f));

    const auto x = area.getX();
    const auto cw = area.getWidth();
    const auto indent = QN::pixelsDividedBy ((float) cw, 12.0f);
    const auto rowH = QN::pixelsDividedBy ((float) area.getHeight(), 5.2f);
    const auto captionFont = QN::getFontDaysOne ((float) rowH / 1.55f);

    // The caption column is capped at the full width; the rest, rw, holds the list, with a
    // twentieth of rw left free at its right.
    const auto labelW = juce::jmin (cw, QN::pixelsDividedBy ((float) cw, 3.5f));
    const auto rw = cw - labelW;
    const auto boxW = rw - juce::jmin (rw, QN::pixelsDividedBy ((float) rw, 20.0f));

    const auto themeRow = area.removeFromTop (rowH);
    guiLabelArea = { x + indent, themeRow.getY(), labelW, rowH };
    guiLabel.setFont (captionFont);
    // The list strip starts right after the caption column without the indent, while the caption
    // itself is indented.
    const juce::Rectangle<int> themeBoxStrip (x + labelW, themeRow.getY(), boxW, rowH);

    const auto fpsRow = area.removeFromTop (rowH);
    fpsLabelArea = { x + indent, fpsRow.getY(), labelW, fpsRow.getHeight() };
    fpsLabel.setFont (captionFont);
    const juce::Rectangle<int> fpsBoxStrip (x + labelW, fpsRow.getY(), boxW, fpsRow.getHeight());

    // The logo gets whatever is left below both rows, inset on every side.
    logoComponentArea = shrunk (area, QN::pixelsDividedBy ((float) area.getWidth(), 8.0f),
                                QN::pixelsDividedBy ((float) area.getHeight(), 7.0f));

    // The gear sits inside the theme box, over the place of its arrows; a row of no height gives no gear.
    const auto rwf = (float) rw;
    // The gear's square side b is never wider than the list column.
    const auto b = juce::jmin (rw, QN::pixelsDividedBy (rwf, rwf / (float) rowH));
    const auto r = QN::pixelsDividedBy ((float) b, 3.5f);
    // Its right edge lands at x + cw - rw / 7.5 - r, so the inset r applies on both sides; the
    // size is clamped at zero when 2r exceeds b or the row.
    customThemeButtonArea = { x + cw - QN::pixelsDividedBy (rwf, 7.5f) - b + r, themeRow.getY() + r,
                              juce::jmax (0, b - 2 * r), juce::jmax (0, rowH - 2 * r) };

    logo.leftLinkDivisor = 2.5f;
    logo.separatorInsetDivisor = 6.5f;

    // Example: a 200 x 45 strip loses 20 on each side and 5 at the top and bottom, leaving 160 x
    // 35.
    themeBoxArea = shrunk (themeBoxStrip, themeBoxStrip.getWidth() / 10, themeBoxStrip.getHeight() / 9);
    fpsBoxArea = shrunk (fpsBoxStrip, fpsBoxStrip.getWidth() / 10, fpsBoxStrip.getHeight() / 9);

    // Both lists take this font, so the fps list text matches the theme list even if their rows
    // differ.
    const auto boxFont = QN::getFontDaysOne ((float) themeBoxArea.getHeight() / 1.3f);

    for (auto* look : { &themeBoxLook, &fpsBoxLook })
    {
        look->arrowWidthDivisor = 3.0f;
        look->arrowHeightDivisor = 1.0f;
        look->arrowAreaDivisor = 4.2f;
        look->outlineDivisor = 8.0f;
        look->cornerDivisor = 5.0f;
        look->textMarginDivisor = 15.0f;
        look->textIndentDivisor = 15.0f;
        look->boxFont = boxFont;
        look->itemFont = boxFont;
    }

    // The looks' fonts and divisors are all set before these calls, so each child's resize sees
    // the final values.
    versionLabel.setBounds (versionLabelArea);
    guiLabel.setBounds (guiLabelArea);
    themeBox.setBounds (themeBoxArea);
    customThemeButton.setBounds (customThemeButtonArea);
    fpsLabel.setBounds (fpsLabelArea);
    fpsBox.setBounds (fpsBoxArea);
    logo.setBounds (logoComponentArea);
}
