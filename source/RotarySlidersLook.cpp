/*
 * Draws each rotary slider as a ring in the theme's text colour, a pointer from its centre turned
 * by drawnFraction of the position, and a label beneath. All sizes come from the smaller side of
 * the bounds. Stroke widths come from the shared LineWidths reference, and labelFunction fills
 * labelText just before it is drawn.
 */
#include "RotarySlidersLook.h"
#include "DrawnFraction.h"

RotarySlidersLook::RotarySlidersLook (QELMAudioProcessor& p, const LineWidths& widths)
    : audioProcessor (p), lineWidths (widths)
{
}

RotarySlidersLook::~RotarySlidersLook() = default;

//==============================================================================
void RotarySlidersLook::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float sliderPos,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    // For a 192 × 240 area: diameter 100, radius 50, centre (96, 104.3), label baseline near
    // 221.8.
    const auto diameter = (float) juce::jmin (width, height) / 1.92f;
    const auto radius = diameter / 2.0f;

    // The ring sits above the middle to leave room for the text below it.
    const auto cx = (float) width / 2.0f;
    const auto cy = ((float) height / 2.0f) / 1.15f;

    const auto angle = rotaryStartAngle + drawnFraction (sliderPos) * (rotaryEndAngle - rotaryStartAngle);

    g.setColour (audioProcessor.themeManager.getCurrentTheme().text);
    g.drawEllipse (cx - radius, cy - radius, diameter, diameter, lineWidths.full);

    juce::Path pointer;
    pointer.startNewSubPath (cx, cy);
    pointer.lineTo (cx, cy - radius);
    pointer.applyTransform (juce::AffineTransform::rotation (angle, cx, cy));
    g.strokePath (pointer, juce::PathStrokeType (lineWidths.full, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setFont (QN::getFontDaysOne (diameter / 1.65f));
    // The label is refreshed on every paint, so it follows the current value.
    labelFunction (labelText);
    g.drawSingleLineText (labelText, (int) cx, (int) (cy + 2.35f * radius), juce::Justification::horizontallyCentred);
}
