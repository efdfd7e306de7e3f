#include "LetterButtonLook.h"

LetterButtonLook::LetterButtonLook (QELMAudioProcessor& p, const LineWidths& widths)
    : audioProcessor (p), lineWidths (widths)
{
}

LetterButtonLook::~LetterButtonLook() = default;

//==============================================================================
void LetterButtonLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();

    g.setColour (audioProcessor.themeManager.getCurrentTheme().text);
    g.setFont (QN::getFontDaysOne (h / 1.8f));
    g.drawText (button.getComponentID(), 0, 0, button.getWidth(), button.getHeight(), juce::Justification::centred, true);

    if (button.getToggleState())
        return;

    // Both insets are a third of the width, so a tall button gets a steeper stroke, a wide one a flat one.
    const auto inset = w / 3.0f;
    juce::Path path;
    path.startNewSubPath (inset, inset);
    path.lineTo (inset + juce::jmax (0.0f, w - 2.0f * w / 3.0f), inset + juce::jmax (0.0f, h - 2.0f * w / 3.0f));
    g.strokePath (path, juce::PathStrokeType (lineWidths.full / 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
