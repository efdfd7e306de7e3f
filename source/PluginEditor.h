#pragma once

#include "BassMonoButtonLook.h"
#include "Correlometer.h"
#include "PluginProcessor.h"
#include "SettingsPanel.h"
#include "SideSettings.h"
#include "TopBar.h"
#include "Vectorscope.h"

//==============================================================================
/** The plug-in's square, resizable window: the top bar, the two channel panels around the
    vectorscope, the correlation strip, the bass-mono switch and the settings overlay. It
    drives both meters from a timer at the chosen refresh rate and veils itself while the
    whole plug-in is bypassed.
*/
class QELMAudioProcessorEditor : public juce::AudioProcessorEditor,
                                 public juce::Timer
{
public:
    explicit QELMAudioProcessorEditor (QELMAudioProcessor&);
    ~QELMAudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    /** Reads the four custom colours from the preferences into the processor's last theme. */
    QN::CustomThemeMenu::ColourSet updateCustomTheme();

    //==============================================================================
    // Read-only views for the owner's checks; the editor alone changes these.
    const LineWidths& getLineWidths() const noexcept { return lineWidths; }
    const TopBar& getTopBar() const noexcept { return topBar; }
    const SideSettings& getMidSettings() const noexcept { return midSettings; }
    const SideSettings& getSideSettings() const noexcept { return sideSettings; }
    Vectorscope& getVectorscope() noexcept { return vectorscope; }
    Correlometer& getCorrelometer() noexcept { return correlometer; }
    const juce::ToggleButton& getBassMonoButton() const noexcept { return bassMonoButton; }
    SettingsPanel& getSettingsPanel() noexcept { return settingsPanel; }
    int getRefreshRate() const noexcept { return refreshRate; }
    bool isScopeInitialised() const noexcept { return scopeInitialised; }
    bool isBypassed() const noexcept { return bypassed; }

    /** The smallest and largest sides the window can be given. */
    static constexpr int minimumSide = 201;
    static constexpr int maximumSide = 1500;

    void timerCallback() override;

private:
    //==============================================================================
    QELMAudioProcessor& audioProcessor;
    QN::PreferencesManager preferences;

    juce::Rectangle<int> workArea;
    juce::Rectangle<int> topBarBounds;
    juce::Rectangle<int> bassMonoBounds;
    juce::Rectangle<int> midBounds;
    juce::Rectangle<int> sideBounds;
    juce::Rectangle<int> correlometerBounds;
    juce::Rectangle<int> vectorscopeBounds;

    // Declared before every component that keeps a reference to it.
    LineWidths lineWidths;

    TopBar topBar;
    SideSettings midSettings;
    SideSettings sideSettings;
    Vectorscope vectorscope;
    Correlometer correlometer;
    BassMonoButtonLook bassMonoLook;
    juce::ToggleButton bassMonoButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bassMonoAttachment;
    SettingsPanel settingsPanel;
    juce::ParameterAttachment bypassAttachment;

    int refreshRate = 60;
    bool scopeInitialised = false;
    bool bypassed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QELMAudioProcessorEditor)
};
