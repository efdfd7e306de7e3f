/*
 * Builds one channel's panel of mid/side controls, each bound to a parameter through an
 * attachment, with the parameter ids chosen by the channel type: "width" or "stereoize" for the
 * tall slider, and "noise" plus "Mid" or "Side" plus a suffix for the noise controls. The three
 * knobs get their text from lambdas that show a short name while idle and the parameter's value
 * while hovered or dragged. The bypass toggle changes only whether the amount bar takes clicks;
 * paint() dims the noise label from the stored parameter. resized() stacks four rows and a knob
 * row, then mirrors the columns for the side panel.
 */
#include "SideSettings.h"

namespace
{
bool isMid (SideSettings::Type type)
{
    return type == SideSettings::Type::mid;
}

/** A row of at most the wanted height, never taller than what remains. */
int rowHeight (int remaining, int wanted)
{
    // Example: with 5 pixels left and 20 wanted, the row gets 5, so later rows shrink to zero
    // height instead of running past the bottom.
    return juce::jmin (remaining, wanted);
}
} // namespace

//==============================================================================
SideSettings::BassMonoButtonLook::~BassMonoButtonLook() = default;

// Nothing is drawn, yet the button still receives clicks inside its bounds.
void SideSettings::BassMonoButtonLook::drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool)
{
}

//==============================================================================
SideSettings::SideSettings (QELMAudioProcessor& p, const Type& panelType, const Vectorscope& vectorscope,
                            const LineWidths& widths)
    : audioProcessor (p),
      lineWidths (widths),
      type (panelType),
      paramID (isMid (type) ? "width" : "stereoize"),
      paramName (isMid (type) ? "Width" : "Stereoize"),
      channelName (isMid (type) ? "Mid" : "Side"),
      labelJustification (isMid (type) ? juce::Justification::left : juce::Justification::right),
      letterButtonLook (p, widths),
      mainSliderLook (p, vectorscope, &titleLabel, widths),
      noiseAmountLook (p, &noiseLabel, widths),
      releaseLook (p, widths),
      lowCutLook (p, widths),
      highCutLook (p, widths),
      mainSlider (juce::Slider::LinearVertical, juce::Slider::NoTextBox),
      noiseAmountSlider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox),
      noiseReleaseSlider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
      noiseLowCutSlider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
      noiseHighCutSlider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
    auto& apvts = audioProcessor.apvts;
    const auto& textColour = audioProcessor.themeManager.getCurrentTheme().text;

    // Captures textColour by reference; it is used only while the constructor runs.
    const auto setUpLabel = [&] (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, textColour);
        label.setJustificationType (labelJustification);
        label.setBorderSize ({ 0, 0, 0, 0 });
        addAndMakeVisible (label);
    };

    setUpLabel (titleLabel, paramName);

    mainSlider.setComponentID (paramID);
    mainSlider.setLookAndFeel (&mainSliderLook);
    mainSliderAttachment = std::make_unique<SliderAttachment> (apvts, paramID, mainSlider);
    addAndMakeVisible (mainSlider);

    // Only the mid panel gets the auto-gain toggle; on the side panel it stays unattached and
    // unshown but still gets bounds.
    if (isMid (type))
    {
        autoGainButton.setComponentID ("A");
        autoGainButton.setLookAndFeel (&letterButtonLook);
        autoGainAttachment = std::make_unique<ButtonAttachment> (apvts, "widthAutoGain", autoGainButton);
        addAndMakeVisible (autoGainButton);
    }

    setUpLabel (noiseLabel, "Noise " + channelName);

    // For example "noiseMid", giving the ids "noiseMidAmt", "noiseMidRls", "noiseMidLowCut" and
    // "noiseMidHighCut".
    const auto noiseID = "noise" + channelName;

    noiseAmountSlider.setLookAndFeel (&noiseAmountLook);
    noiseAmountSlider.setComponentID (noiseID + "Amt");
    noiseAmountAttachment = std::make_unique<SliderAttachment> (apvts, noiseID + "Amt", noiseAmountSlider);
    addAndMakeVisible (noiseAmountSlider);

    releaseLook.labelFunction = [this, id = noiseID + "Rls"] (juce::String& text)
    {
        // The previous text is ignored; each paint recomputes the text from the hover state and
        // the parameter.
        text = noiseReleaseSlider.isMouseOverOrDragging() ? valueText (id) : juce::String ("Rls");
    };
    noiseReleaseSlider.setLookAndFeel (&releaseLook);
    noiseReleaseAttachment = std::make_unique<SliderAttachment> (apvts, noiseID + "Rls", noiseReleaseSlider);
    addAndMakeVisible (noiseReleaseSlider);

    lowCutLook.labelFunction = [this, id = noiseID + "LowCut"] (juce::String& text)
    {
        // Shows "HP" while idle; while hovered, the value text is shortened by shortenCutText().
        text = noiseLowCutSlider.isMouseOverOrDragging() ? shortenCutText (valueText (id)) : juce::String ("HP");
    };
    noiseLowCutSlider.setLookAndFeel (&lowCutLook);
    noiseLowCutAttachment = std::make_unique<SliderAttachment> (apvts, noiseID + "LowCut", noiseLowCutSlider);
    addAndMakeVisible (noiseLowCutSlider);

    highCutLook.labelFunction = [this, id = noiseID + "HighCut"] (juce::String& text)
    {
        text = noiseHighCutSlider.isMouseOverOrDragging() ? shortenCutText (valueText (id)) : juce::String ("LP");
    };
    noiseHighCutSlider.setLookAndFeel (&highCutLook);
    noiseHighCutAttachment = std::make_unique<SliderAttachment> (apvts, noiseID + "HighCut", noiseHighCutSlider);
    addAndMakeVisible (noiseHighCutSlider);

    // The attachment sets the toggle from the parameter with a synchronous click, both here and
    // whenever the host changes it, so the handler follows host changes as well as clicks.
    bypassButton.setLookAndFeel (&bypassLook);
    noiseBypassAttachment = std::make_unique<ButtonAttachment> (apvts, "bypassNoise" + channelName, bypassButton);
    bypassButton.onClick = [this]
    {
        applyBypassRule();
        repaint();
    };
    addAndMakeVisible (bypassButton);

    // onClick is set only after the attachment has done its first update, so the stored state is
    // applied here by hand.
    applyBypassRule();
}

SideSettings::~SideSettings() = default;

//==============================================================================
juce::String SideSettings::shortenCutText (const juce::String& valueText)
{
    // Example: "1.2 kHz" keeps its first 5 characters, "1.2 k", and then loses the blank, giving
    // "1.2k"; a text shorter than two characters becomes empty.
    return valueText.substring (0, juce::jmax (0, valueText.length() - 2)).removeCharacters (" ");
}

juce::String SideSettings::valueText (const juce::String& parameterID) const
{
    if (auto* parameter = audioProcessor.apvts.getParameter (parameterID))
        return parameter->getText (parameter->getValue(), 128);

    return {};
}

bool SideSettings::isNoiseBypassed() const
{
    // Reads the stored parameter rather than the button, so the dimming follows the parameter's
    // value; any nonzero value counts as bypassed.
    return audioProcessor.apvts.getRawParameterValue ("bypassNoise" + channelName)->load() != 0.0f;
}

void SideSettings::applyBypassRule()
{
    // A bypassed channel's amount bar ignores the mouse.
    const auto takesClicks = ! bypassButton.getToggleState();
    noiseAmountSlider.setInterceptsMouseClicks (takesClicks, takesClicks);
}

//==============================================================================
void SideSettings::paint (juce::Graphics&)
{
    // The labels are recoloured on every paint, so a theme change or a bypass flip shows after the
    // next repaint.
    const auto bypassed = isNoiseBypassed();
    const auto textColour = audioProcessor.themeManager.getCurrentTheme().text;

    titleLabel.setColour (juce::Label::textColourId, textColour);
    noiseLabel.setColour (juce::Label::textColourId,
                          bypassed ? textColour.withAlpha (NoiseAmountSlidersLook::bypassedAlpha) : textColour);
}

void SideSettings::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The title row and the noise label row share one height.
    const auto unit = (int) ((float) h / 16.0f);

    const auto t1 = rowHeight (h, unit);
    titleArea = { 0, 0, w, t1 };

    // Two thirds of what is left below the title; with h = 320 that is 300 / 1.5 = 200.
    const auto t2 = rowHeight (h - t1, (int) ((float) (h - t1) / 1.5f));
    mainSliderArea = { 0, t1, w, t2 };

    const auto t3 = rowHeight (h - t1 - t2, unit);
    noiseLabelArea = { 0, t1 + t2, w, t3 };

    const auto rest = h - t1 - t2 - t3;
    // A quarter of the remaining height; with h = 320, rest is 80 and t4 is 20, so the knob row
    // starts at 260 and is 60 high.
    const auto t4 = rowHeight (rest, (int) ((float) rest * 0.25f));
    noiseAmountArea = { 0, t1 + t2 + t3, w, t4 };

    const auto knobTop = t1 + t2 + t3 + t4;
    const auto knobHeight = rest - t4;
    layoutBounds = { 0, knobTop, w, knobHeight };

    // Example with w = 300: the three knob columns are 100 wide each; the last one takes any
    // remainder left by rounding.
    const auto k1 = juce::jmin (w, (int) ((float) w / 3.0f));
    const auto k2 = juce::jmin (w - k1, (int) ((float) (w - k1) * 0.5f));
    releaseArea = { 0, knobTop, k1, knobHeight };
    lowCutArea = { k1, knobTop, k2, knobHeight };
    highCutArea = { k1 + k2, knobTop, w - k1 - k2, knobHeight };

    // The tall slider and the amount bar take the columns beside the knob under the vectorscope.
    const auto columnX = isMid (type) ? 0 : k1;
    mainSliderArea = { columnX, t1, w - k1, t2 };
    noiseAmountArea = { columnX, t1 + t2 + t3, w - k1, t4 };

    const auto half = juce::jmin (w, (int) ((float) w * 0.5f));
    // The toggle covers half the noise-label row, on the left for mid and on the right for side;
    // with w = 300 each half is 150.
    bypassButtonArea = isMid (type) ? juce::Rectangle<int> { 0, t1 + t2, w - half, t3 }
                                    : juce::Rectangle<int> { half, t1 + t2, w - half, t3 };

    // With t2 = 200 the margin is 2 pixels at the top and bottom.
    const auto margin = (int) ((float) t2 / 100.0f);
    mainSliderArea = mainSliderArea.reduced (0, margin);
    noiseAmountArea = noiseAmountArea.reduced (0, margin);

    const auto boxWidth = (int) ((float) mainSliderArea.getWidth() * 0.25f);
    // With a 200-wide slider, the box is 50 square at x 150, moved 35 to the left and down by half
    // a line width.
    autoGainButtonArea = juce::Rectangle<int> (mainSliderArea.getRight() - boxWidth,
                                               mainSliderArea.getY(),
                                               boxWidth,
                                               juce::jmin (boxWidth, mainSliderArea.getHeight()))
                             .translated (-(int) ((float) boxWidth * 0.7f), (int) lineWidths.half);

    const auto font = QN::getFontDaysOne ((float) t1 / 1.1f);

    // The font is set only when it differs, so a resize that keeps the same font leaves the labels
    // untouched.
    for (auto* label : { &titleLabel, &noiseLabel })
        if (label->getFont() != font)
            label->setFont (font);

    titleLabel.setBounds (titleArea);
    mainSlider.setBounds (mainSliderArea);
    noiseLabel.setBounds (noiseLabelArea);
    noiseAmountSlider.setBounds (noiseAmountArea);
    noiseReleaseSlider.setBounds (releaseArea);
    noiseLowCutSlider.setBounds (lowCutArea);
    noiseHighCutSlider.setBounds (highCutArea);
    autoGainButton.setBounds (autoGainButtonArea);
    bypassButton.setBounds (bypassButtonArea);
}
