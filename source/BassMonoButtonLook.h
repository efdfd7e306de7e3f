#pragma once

#include "LineWidths.h"
#include "PluginProcessor.h"

//==============================================================================
/** The editor's bass-mono switch: a rounded box with "Bass" over "Mono", filled with the
    theme's accent while on. Every colour is read from the current theme at each paint.
*/
class BassMonoButtonLook : public juce::LookAndFeel_V4
{
public:
    BassMonoButtonLook (QELMAudioProcessor&, const LineWidths&);
    ~BassMonoButtonLook() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

private:
    QELMAudioProcessor& audioProcessor;
    const LineWidths& lineWidths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BassMonoButtonLook)
};
