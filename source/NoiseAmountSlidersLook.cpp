/*
 * Draws a noise amount slider as a rounded bar filled from the left. Each paint reads the
 * channel's bypass parameter to decide whether to fade the fill. When a label is given, each paint
 * also rewrites that label's text.
 */
#include "NoiseAmountSlidersLook.h"
#include "DrawnFraction.h"

NoiseAmountSlidersLook::NoiseAmountSlidersLook (QELMAudioProcessor& p, juce::Label* label, const LineWidths& widths)
    : audioProcessor (p), textLabel (label), lineWidths (widths)
{
}

NoiseAmountSlidersLook::~NoiseAmountSlidersLook() = default;

int NoiseAmountSlidersLook::getSliderThumbRadius (juce::Slider&)
{
    return 0;
}

//==============================================================================
void NoiseAmountSlidersLook::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                               juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Any ID other than "noiseMidAmt" is taken as the side channel. The same name also builds the
    // bypass parameter's id and the idle label text.
    const juce::String channelName = slider.getComponentID() == "noiseMidAmt" ? "Mid" : "Side";
    const auto& theme = audioProcessor.themeManager.getCurrentTheme();

    const auto x = lineWidths.half;
    const auto y = lineWidths.half;
    const auto innerWidth = juce::jmax (0.0f, (float) slider.getWidth() - 2.0f * lineWidths.half);
    const auto innerHeight = juce::jmax (0.0f, (float) slider.getHeight() - 2.0f * lineWidths.half);

    // The corner radius is a fifth of the inner height, so the rounding scales with the bar's
    // thickness.
    const auto corner = innerHeight / 5.0f;
    // drawnFraction keeps the fill within 0..innerWidth. For example, a value of 0.5 on a 200-wide
    // inner area fills 100.
    const auto fillWidth = drawnFraction (slider.getValue()) * innerWidth;

    // The parameter is read as a raw atomic value, and any non-zero value counts as bypassed.
    const auto bypassed = audioProcessor.apvts.getRawParameterValue ("bypassNoise" + channelName)->load() != 0.0f;

    // While bypassed, the fill keeps the accent hue at a low alpha, and the outline below stays at
    // full strength.
    g.setColour (bypassed ? theme.accent.withAlpha (bypassedAlpha) : theme.accent);
    g.fillRoundedRectangle (x, y, fillWidth, innerHeight, corner);

    g.setColour (theme.text);
    g.drawRoundedRectangle (x, y, innerWidth, innerHeight, corner, lineWidths.full);

    if (textLabel == nullptr)
        return;

    // A bar whose ID names no parameter has no value to show, so it keeps its name.
    auto* parameter = audioProcessor.apvts.getParameter (slider.getComponentID());

    // Only a hovered or dragged slider whose ID resolves to a parameter switches the label to that
    // parameter's value text.
    if (slider.isMouseOverOrDragging() && parameter != nullptr)
        textLabel->setText (parameter->getText (parameter->getValue(), 128), juce::dontSendNotification);
    else
        textLabel->setText ("Noise " + channelName, juce::dontSendNotification);
}
