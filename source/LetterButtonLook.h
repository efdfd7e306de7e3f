#pragma once

#include "LineWidths.h"
#include "PluginProcessor.h"

//==============================================================================
/** Draws a toggle as the letter in its component ID, struck through diagonally while off. */
class LetterButtonLook : public juce::LookAndFeel_V4
{
public:
    LetterButtonLook (QELMAudioProcessor&, const LineWidths&);
    ~LetterButtonLook() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

private:
    QELMAudioProcessor& audioProcessor;
    const LineWidths& lineWidths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LetterButtonLook)
};
