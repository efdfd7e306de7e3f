#pragma once

#include "LetterButtonLook.h"
#include "MainSideSlidersLook.h"
#include "NoiseAmountSlidersLook.h"
#include "PluginProcessor.h"
#include "RotarySlidersLook.h"
#include "Vectorscope.h"

//==============================================================================
/** The control panel of one channel of the mid/side chain: the channel's main parameter on a
    tall slider, its noise generator on an amount bar, three knobs and an invisible bypass toggle
    over the noise label, and on the mid panel the auto-gain letter toggle.

    The panel draws nothing itself; its looks draw the controls and write its two labels.
*/
class SideSettings : public juce::Component
{
public:
    enum class Type : int
    {
        mid = 0,
        side = 1
    };

    /** The look of the noise-bypass toggle: it draws nothing, so the toggle is a clickable area
        over the noise label, whose dimming shows the state.
    */
    class BassMonoButtonLook : public juce::LookAndFeel_V4
    {
    public:
        BassMonoButtonLook() = default;
        ~BassMonoButtonLook() override;

        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BassMonoButtonLook)
    };

    /** The vectorscope is only kept for its geometry at paint time, so it need not be built yet. */
    SideSettings (QELMAudioProcessor&, const Type&, const Vectorscope&, const LineWidths&);
    ~SideSettings() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** A cut frequency's text as its knob shows it while hovered: the last two characters
        (the unit's "Hz") dropped, then every blank removed.
    */
    static juce::String shortenCutText (const juce::String& valueText);

    //==============================================================================
    Type getType() const noexcept { return type; }

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getNoiseLabel() noexcept { return noiseLabel; }
    juce::ToggleButton& getAutoGainButton() noexcept { return autoGainButton; }
    juce::Slider& getMainSlider() noexcept { return mainSlider; }
    juce::Slider& getNoiseAmountSlider() noexcept { return noiseAmountSlider; }
    juce::Slider& getNoiseReleaseSlider() noexcept { return noiseReleaseSlider; }
    juce::Slider& getNoiseLowCutSlider() noexcept { return noiseLowCutSlider; }
    juce::Slider& getNoiseHighCutSlider() noexcept { return noiseHighCutSlider; }
    juce::ToggleButton& getBypassButton() noexcept { return bypassButton; }

    juce::Rectangle<int> getLayoutBounds() const noexcept { return layoutBounds; }
    juce::Rectangle<int> getAutoGainButtonArea() const noexcept { return autoGainButtonArea; }
    juce::Rectangle<int> getTitleArea() const noexcept { return titleArea; }
    juce::Rectangle<int> getMainSliderArea() const noexcept { return mainSliderArea; }
    juce::Rectangle<int> getNoiseLabelArea() const noexcept { return noiseLabelArea; }
    juce::Rectangle<int> getNoiseAmountArea() const noexcept { return noiseAmountArea; }
    juce::Rectangle<int> getReleaseArea() const noexcept { return releaseArea; }
    juce::Rectangle<int> getLowCutArea() const noexcept { return lowCutArea; }
    juce::Rectangle<int> getHighCutArea() const noexcept { return highCutArea; }
    juce::Rectangle<int> getBypassButtonArea() const noexcept { return bypassButtonArea; }

private:
    juce::String valueText (const juce::String& parameterID) const;
    bool isNoiseBypassed() const;
    void applyBypassRule();

    //==============================================================================
    QELMAudioProcessor& audioProcessor;
    const LineWidths& lineWidths;
    Type type;
    juce::String paramID, paramName, channelName;
    juce::Justification labelJustification;

    juce::Label titleLabel;
    juce::Label noiseLabel;

    // Every look comes before the widgets that use it, so each widget goes first.
    LetterButtonLook letterButtonLook;
    MainSideSlidersLook mainSliderLook;
    NoiseAmountSlidersLook noiseAmountLook;
    RotarySlidersLook releaseLook, lowCutLook, highCutLook;

    juce::ToggleButton autoGainButton;
    juce::Slider mainSlider;
    juce::Slider noiseAmountSlider;
    juce::Slider noiseReleaseSlider, noiseLowCutSlider, noiseHighCutSlider;
    BassMonoButtonLook bypassLook;
    juce::ToggleButton bypassButton;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    std::unique_ptr<SliderAttachment> mainSliderAttachment, noiseAmountAttachment, noiseReleaseAttachment,
        noiseLowCutAttachment, noiseHighCutAttachment;
    std::unique_ptr<ButtonAttachment> autoGainAttachment, noiseBypassAttachment;

    juce::Rectangle<int> layoutBounds, autoGainButtonArea, titleArea, mainSliderArea, noiseLabelArea,
        noiseAmountArea, releaseArea, lowCutArea, highCutArea, bypassButtonArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SideSettings)
};
