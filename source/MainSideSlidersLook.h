#pragma once

#include "LineWidths.h"
#include "PluginProcessor.h"
#include "Vectorscope.h"

//==============================================================================
/** The tall main slider of a mid/side panel: a bar whose edge towards the vectorscope follows
    a circle about the scope's centre, filled from the bottom up to the value. It also writes the
    panel's title: the parameter's name while idle, its value text while the mouse is on it.

    The slider's component ID tells the panels apart: "width" draws the mid bar left of the
    scope, any other ID the side bar right of it.
*/
class MainSideSlidersLook : public juce::LookAndFeel_V4
{
public:
    MainSideSlidersLook (QELMAudioProcessor&, const Vectorscope&, juce::Label* textLabel, const LineWidths&);
    ~MainSideSlidersLook() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    /** No thumb, so the mouse maps onto the slider's full length. */
    int getSliderThumbRadius (juce::Slider&) override;

private:
    QELMAudioProcessor& audioProcessor;
    const Vectorscope& vectorscope;
    juce::Label* textLabel;
    const LineWidths& lineWidths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainSideSlidersLook)
};
