/*
 * Paints the bass-mono toggle. The box is inset by half a stroke so that the full-width outline
 * stays inside the button. While the toggle is on, the box is filled with the accent colour. The
 * two-line text comes next, and the outline is stroked last so that it sits over the fill.
 */
#include "BassMonoButtonLook.h"

BassMonoButtonLook::BassMonoButtonLook (QELMAudioProcessor& p, const LineWidths& widths)
    : audioProcessor (p), lineWidths (widths)
{
}

BassMonoButtonLook::~BassMonoButtonLook() = default;

void BassMonoButtonLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto d = lineWidths.half;
    // jmax holds each side of the box at zero instead of letting it go negative when the button is
    // narrower or shorter than one stroke.
    const juce::Rectangle<float> box { d,
                                       d,
                                       juce::jmax (0.0f, (float) button.getWidth() - 2.0f * d),
                                       juce::jmax (0.0f, (float) button.getHeight() - 2.0f * d) };
    const auto corner = box.getHeight() / 6.0f;

    if (button.getToggleState())
    {
        g.setColour (audioProcessor.themeManager.getCurrentTheme().accent);
        g.fillRoundedRectangle (box, corner);
    }

    const auto& theme = audioProcessor.themeManager.getCurrentTheme();
    // While on, the text takes the background colour so it stands out against the accent fill.
    g.setColour (button.getToggleState() ? theme.background : theme.text);
    g.setFont (QN::getFontDaysOne (box.getHeight() / 2.5f));
    // The first baseline is the box's middle scaled by 0.85, so "Bass" sits above centre and
    // "Mono" follows on the next line. For example, a 100-high button with half-width 1 gives (1 +
    // 49) * 0.85 = 42.5, drawn at 42.
    g.drawMultiLineText ("Bass\nMono",
                         (int) box.getX(),
                         (int) ((box.getY() + box.getHeight() * 0.5f) * 0.85f),
                         (int) box.getWidth(),
                         juce::Justification::horizontallyCentred,
                         0.0f);

    g.setColour (audioProcessor.themeManager.getCurrentTheme().text);
    g.drawRoundedRectangle (box, corner, lineWidths.full);
}
