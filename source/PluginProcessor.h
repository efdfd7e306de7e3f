#pragma once

#include <QN_Components/QN_Components.h>

#include "dsp/SpscQueue.h"

//==============================================================================
/** The plug-in instance: parameters, the audio chain, the colour themes the editor paints
    with and the two queues that carry output samples to the meters.
*/
class QELMAudioProcessor : public juce::AudioProcessor
{
public:
    /** One output sample pair for a meter: (mid, side) or (left, right). */
    struct VectorscopeDataType
    {
        float first = 0.0f;
        float second = 0.0f;
    };

    QELMAudioProcessor();
    ~QELMAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    static juce::AudioProcessorValueTreeState::ParameterLayout createParamLayout();

    QN::ThemeManager themeManager;
    std::atomic<bool> readyForEditor { false };
    std::atomic<float> editorSampleRate { 44100.0f };
    SpscQueue<VectorscopeDataType> vectorscopeQueue;
    SpscQueue<VectorscopeDataType> correlometerQueue;
    juce::AudioProcessorValueTreeState apvts;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QELMAudioProcessor)
};
