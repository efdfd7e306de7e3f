#pragma once

#include "LineWidths.h"
#include "PluginProcessor.h"
#include "dsp/CorrelationEstimator.h"

//==============================================================================
/** The correlation strip: a bar from the centre of a rounded box, from -1 (opposite
    polarity) through 0 to 1 (identical channels), computed over the last 10,000 pairs.

    Each paint drains the processor's correlation queue into its estimator, which is built with
    the component, so painting never allocates for it.
*/
class Correlometer : public juce::Component
{
public:
    using Pair = QELMAudioProcessor::VectorscopeDataType;

    Correlometer (QELMAudioProcessor&, const LineWidths&);
    ~Correlometer() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    float getCorrelation() const noexcept { return estimator.getCorrelation(); }
    int getDrainCounter() const noexcept { return drainCounter; }
    juce::Rectangle<float> getLeftLabelArea() const noexcept { return leftLabelArea; }
    juce::Rectangle<float> getRightLabelArea() const noexcept { return rightLabelArea; }
    juce::Rectangle<float> getBarArea() const noexcept { return barArea; }
    float getFontHeight() const noexcept { return fontHeight; }
    float getCornerSize() const noexcept { return cornerSize; }

    static constexpr int maxPairsPerDrain = 100000;

private:
    void drainQueue() noexcept;

    QELMAudioProcessor& audioProcessor;
    const LineWidths& lineWidths;
    CorrelationEstimator estimator;
    int drainCounter = 0;
    juce::Rectangle<float> layoutArea;
    juce::Rectangle<float> leftLabelArea;
    juce::Rectangle<float> rightLabelArea;
    juce::Rectangle<float> barArea;
    float fontHeight = 0.0f;
    float cornerSize = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Correlometer)
};
