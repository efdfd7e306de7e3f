#pragma once

#include "LineWidths.h"
#include "PluginProcessor.h"

#include <functional>

//==============================================================================
/** A small knob: a ring with a pointer line and a short text under it, all in the theme's
    text colour. The text comes from labelFunction at every paint, so the owner decides what
    the knob says while idle and while the mouse is on it.
*/
class RotarySlidersLook : public juce::LookAndFeel_V4
{
public:
    RotarySlidersLook (QELMAudioProcessor&, const LineWidths&);
    ~RotarySlidersLook() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** The text drawn at the last paint; the next paint hands it to labelFunction again. */
    const juce::String& getLabelText() const noexcept { return labelText; }

    /** Receives the text of the previous paint and leaves in it the text to draw. */
    std::function<void (juce::String&)> labelFunction = [] (juce::String& text) { text = {}; };

private:
    QELMAudioProcessor& audioProcessor;
    const LineWidths& lineWidths;
    juce::String labelText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotarySlidersLook)
};
