#pragma once

#include "LineWidths.h"
#include "SettingsPanel.h"

//==============================================================================
/** The strip at the top of the editor: the power toggle for "bypassAll" on the left, the title
    between two short lines in the middle and the gear that shows the settings overlay on the right.
    It fills no background of its own and takes its colours from the current theme at every paint.
*/
class TopBar : public juce::Component
{
public:
    /** The preferences are accepted for symmetry with the other panels and not used. */
    TopBar (QELMAudioProcessor& processor, QN::PreferencesManager& preferences, SettingsPanel& settingsPanel,
            const LineWidths& lineWidths);
    ~TopBar() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    QELMAudioProcessor& audioProcessor;

    juce::Rectangle<int> area;
    juce::Rectangle<int> bypassButtonBounds;
    juce::Rectangle<int> settingsButtonBounds;
    juce::Rectangle<int> leftLineBounds;
    juce::Rectangle<int> rightLineBounds;
    juce::Rectangle<int> titleBounds;

    // Each look is declared before its button and each attachment after its button, so that
    // destruction drops the attachment, then the button, then the look.
    QN::SimplePathButtonLook bypassAllLook;
    juce::ToggleButton bypassAllButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAllAttachment;
    QN::SimplePathButtonLook settingsButtonLook;
    juce::TextButton settingsButton;

    /** The power symbol as loaded; the editor draws a copy of it over the window while bypassed. */
    juce::Path bypassIconPath;
    juce::PathStrokeType lineStroke { 1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };

    SettingsPanel& settingsPanel;
    const LineWidths& lineWidths;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};
