#pragma once

#include "LineWidths.h"
#include "PluginProcessor.h"

//==============================================================================
/** The noise amount bar of a mid/side panel: a rounded bar filled from the left up to the
    value, faded while the channel's noise is bypassed. It also writes the panel's noise label:
    "Noise " and the channel while idle, the amount's value text while the mouse is on it.

    The slider's component ID is the amount parameter's id; "noiseMidAmt" means the mid channel,
    any other ID the side channel.
*/
class NoiseAmountSlidersLook : public juce::LookAndFeel_V4
{
public:
    NoiseAmountSlidersLook (QELMAudioProcessor&, juce::Label* textLabel, const LineWidths&);
    ~NoiseAmountSlidersLook() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    /** No thumb, so the mouse maps onto the slider's full length. */
    int getSliderThumbRadius (juce::Slider&) override;

    /** Alpha of the fill while the noise is bypassed. */
    static constexpr juce::uint8 bypassedAlpha = 0x33;

private:
    QELMAudioProcessor& audioProcessor;
    juce::Label* textLabel;
    const LineWidths& lineWidths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseAmountSlidersLook)
};
