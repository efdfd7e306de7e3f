/*
 * Builds the custom-theme overlay out of four colour-editor rows. Each row is given one member of
 * customColours and a callback to saveCustomColours. resized derives the corner and outline sizes
 * from the height before OverlayPanel computes contentArea. It then inset a layout area from
 * contentArea by margins and cuts it into four row rectangles in ColourSet order. paint lets the
 * base draw the veil and panel, then hands the theme's text colour to every editor's caret.
 */
namespace QN
{

// Kept in step with the initial colours and customColours in the header, so a row's first text and
// the colour it edits agree.
const juce::String CustomThemeMenu::default_bg_string { "#000000" };
const juce::String CustomThemeMenu::default_text_string { "#FFFFFF" };
const juce::String CustomThemeMenu::default_dimmed_string { "#474747" };
const juce::String CustomThemeMenu::default_accent_string { "#999999" };


//==============================================================================
CustomThemeMenu::CustomThemeMenu (float widthDivisorToUse,
                                  float heightDivisorToUse,
                                  float cornerDivisorToUse,
                                  float outlineDivisorToUse,
                                  PreferencesManager& preferencesToUse,
                                  ColourKeys colourKeysToUse,
                                  std::function<void()> onCustomThemeChangedToUse,
                                  bool showDimmedRowToUse)
    : OverlayPanel (widthDivisorToUse, heightDivisorToUse),
      preferences (preferencesToUse),
      colourKeys (std::move (colourKeysToUse)),
      onCustomThemeChanged (std::move (onCustomThemeChangedToUse)),
      cornerDivisor (cornerDivisorToUse),
      outlineDivisor (outlineDivisorToUse),
      showDimmedRow (showDimmedRowToUse),
      backgroundColourEditor ("Bg", default_bg_string, colours, font, customColours.background,
                              [this] { saveCustomColours(); }),
      textColourEditor ("Text", default_text_string, colours, font, customColours.text,
                        [this] { saveCustomColours(); }),
      dimmedColourEditor ("Dimmed", default_dimmed_string, colours, font, customColours.dimmed,
                          [this] { saveCustomColours(); }),
      accentColourEditor ("Accent", default_accent_string, colours, font, customColours.accent,
                          [this] { saveCustomColours(); })
{
    // The dimmed row is a child even when it gets no room, so owners can treat all four alike.
    addAndMakeVisible (backgroundColourEditor);
    addAndMakeVisible (textColourEditor);
    addAndMakeVisible (dimmedColourEditor);
    addAndMakeVisible (accentColourEditor);
}

CustomThemeMenu::~CustomThemeMenu() = default;

//==============================================================================
void CustomThemeMenu::paint (juce::Graphics& g)
{
    // The base draws the veil and panel with the cornerSize and outlineThickness that resized
    // computed.
    OverlayPanel::paint (g);

    // A caret made from now on follows the theme's text colour.
    for (auto* editor : { &backgroundColourEditor, &textColourEditor, &dimmedColourEditor, &accentColourEditor })
        editor->textEditorLook.caretColour = colours.text;
}

void CustomThemeMenu::resized()
{
    // Set before the base resized runs so the next paint uses them; for example a height of 400
    // with cornerDivisor 20 gives a corner of 20.
    const auto height = (float) getHeight();
    cornerSize = lengthDividedBy (height, cornerDivisor);
    outlineThickness = lengthDividedBy (height, outlineDivisor);

    // Fills contentArea, which the margins below are cut from.
    OverlayPanel::resized();

    // Truncated pixel margins on each side; for example a 300×200 content area with divisors 10
    // and 5 gives mx 30 and my 40, so layoutArea is 240×120. jmax keeps the size at zero when
    // margins exceed it.
    const auto mx = pixelsDividedBy ((float) contentArea.getWidth(), marginXDivisor);
    const auto my = pixelsDividedBy ((float) contentArea.getHeight(), marginYDivisor);
    layoutArea = { contentArea.getX() + mx, contentArea.getY() + my,
                   juce::jmax (0, contentArea.getWidth() - 2 * mx),
                   juce::jmax (0, contentArea.getHeight() - 2 * my) };

    // Rows keep a quarter of the full area even when the dimmed row is left out.
    const auto rowHeight = layoutArea.getHeight() / 4;

    // Trimming an eighth from top and bottom centres three rows: a height of 240 gives rows of 60
    // and an edge of 30, leaving 180 for exactly three rows.
    if (! showDimmedRow)
    {
        const auto edge = layoutArea.getHeight() / 8;
        layoutArea.removeFromTop (edge);
        layoutArea.removeFromBottom (edge);
    }

    // Rows are cut top-down in ColourSet order, so each rowBounds index matches its editor below.
    rowBounds[0] = layoutArea.removeFromTop (rowHeight);
    rowBounds[1] = layoutArea.removeFromTop (rowHeight);

    if (showDimmedRow)
        rowBounds[2] = layoutArea.removeFromTop (rowHeight);

    rowBounds[3] = layoutArea.removeFromTop (rowHeight);

    // The gap comes from the first row's height so all rows shrink alike; a row of 60 with
    // rowGapDivisor 6 loses 10 pixels and moves down 5, centring it in its slot.
    const auto gap = pixelsDividedBy ((float) rowBounds[0].getHeight(), rowGapDivisor);

    for (auto& row : rowBounds)
    {
        // jmin keeps the height from going negative when the gap is larger than the row.
        row.setHeight (row.getHeight() - juce::jmin (gap, row.getHeight()));
        row.setY (row.getY() + gap / 2);
    }

    // A hidden row has no room at all, whatever an earlier layout gave it.
    if (! showDimmedRow)
        rowBounds[2] = {};

    // The dimmed editor still gets setBounds, with an empty rectangle when its row is hidden.
    backgroundColourEditor.setBounds (rowBounds[0]);
    textColourEditor.setBounds (rowBounds[1]);
    dimmedColourEditor.setBounds (rowBounds[2]);
    accentColourEditor.setBounds (rowBounds[3]);
}

//==============================================================================
void CustomThemeMenu::saveCustomColours()
{
    // Same order as colourKeys, so stored[i] is written under colourKeys[i].
    const juce::Colour stored[] { customColours.background, customColours.text, customColours.dimmed,
                                  customColours.accent };

    // Every key is rewritten on each edit, not only the one that changed.
    for (size_t i = 0; i < colourKeys.size(); ++i)
        preferences.getUserSettings()->setValue (colourKeys[i], storedColourText (stored[i]));

    preferences.saveIfNeeded();
    // Runs after saveIfNeeded, so the owner is notified only once the values are already in the
    // settings.
    onCustomThemeChanged();
}

} // namespace QN
