#pragma once

#include "PluginProcessor.h"
#include "RunningWindow.h"

//==============================================================================
/** The correlation strip: a bar from the centre of a rounded box, from -1 (opposite
    polarity) through 0 to 1 (identical channels), computed over the last 10,000 pairs.

    Each paint drains the processor's correlation queue; the three windows it needs are
    built with the component, so painting never grows them.
*/
class Correlometer : public juce::Component
{
public:
    using Pair = QELMAudioProcessor::VectorscopeDataType;

    explicit Correlometer (QELMAudioProcessor&);
    ~Correlometer() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    float getCorrelation() const noexcept { return correlation; }
    int getDrainCounter() const noexcept { return drainCounter; }
    const RunningWindow& getCrossWindow() const noexcept { return crossWindow; }
    const RunningWindow& getLeftWindow() const noexcept { return leftWindow; }
    const RunningWindow& getRightWindow() const noexcept { return rightWindow; }
    juce::Rectangle<float> getLeftLabelArea() const noexcept { return leftLabelArea; }
    juce::Rectangle<float> getRightLabelArea() const noexcept { return rightLabelArea; }
    juce::Rectangle<float> getBarArea() const noexcept { return barArea; }
    float getFontHeight() const noexcept { return fontHeight; }
    float getCornerSize() const noexcept { return cornerSize; }

    static constexpr int maxPairsPerDrain = 100000;

    /** Mean squares below this count as silence. */
    static constexpr float powerThreshold = 0.00001f;

    /** Samples beyond this (300 dB over full scale) could overflow the running sums. */
    static constexpr float maxSampleMagnitude = 1.0e15f;

private:
    void drainQueue() noexcept;
    void process (Pair) noexcept;

    QELMAudioProcessor& audioProcessor;
    float correlation = 0.0f;
    int drainCounter = 0;
    RunningWindow crossWindow;
    RunningWindow leftWindow;
    RunningWindow rightWindow;
    juce::Rectangle<float> layoutArea;
    juce::Rectangle<float> leftLabelArea;
    juce::Rectangle<float> rightLabelArea;
    juce::Rectangle<float> barArea;
    float fontHeight = 0.0f;
    float cornerSize = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Correlometer)
};
