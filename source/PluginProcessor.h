#pragma once

#include <QN_Components/QN_Components.h>

#include "dsp/BandSplitter.h"
#include "dsp/EnvelopeDetector.h"
#include "dsp/NoiseDraw.h"
#include "dsp/SpscQueue.h"
#include "dsp/StereoizeDelay.h"

#include <array>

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

    void prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock) override;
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
    //==============================================================================
    void readParameters() noexcept;
    void processSamples (float* left, float* right, int numSamples) noexcept;

    //==============================================================================
    std::array<bool, 2> noiseActive { false, false };
    std::array<float, 2> noiseOffsetDb { -50.0f, -50.0f };
    float sideGain = 1.0f;
    bool widthAutoGainOn = false;
    float autoGain = 1.0f;
    float stereoizeAmount = 0.0f;
    bool bassMonoOn = false;
    bool bypassAllOn = false;
    bool bypassNoiseMidOn = false;
    bool bypassNoiseSideOn = false;
    bool isPrepared = false;
    float sampleRate = 44100.0f;
    juce::Random noiseRandom;
    EnvelopeDetector midDetector, sideDetector;
    juce::NormalisableRange<float> lowCutRange, highCutRange;
    QN::BasicFilters midLowCut, midHighCut, sideLowCut, sideHighCut;
    std::array<float, 4> lastCutoffValues { -1.0f, -1.0f, -1.0f, -1.0f };
    StereoizeDelay stereoizeDelay;
    BandSplitter bandSplitter;
    std::vector<std::vector<float>> splitterOutputs { { 0.0f, 0.0f }, { 0.0f, 0.0f } };

    // The parameters' atomic raw values, looked up once so that a block reads them without a search.
    struct RawParameters
    {
        explicit RawParameters (juce::AudioProcessorValueTreeState&);

        std::atomic<float>* noiseMidAmt;
        std::atomic<float>* noiseSideAmt;
        std::atomic<float>* noiseMidRls;
        std::atomic<float>* noiseSideRls;
        std::atomic<float>* noiseMidLowCut;
        std::atomic<float>* noiseMidHighCut;
        std::atomic<float>* noiseSideLowCut;
        std::atomic<float>* noiseSideHighCut;
        std::atomic<float>* width;
        std::atomic<float>* widthAutoGain;
        std::atomic<float>* stereoize;
        std::atomic<float>* bassMono;
        std::atomic<float>* bypassAll;
        std::atomic<float>* bypassNoiseMid;
        std::atomic<float>* bypassNoiseSide;
    };

    const RawParameters rawParameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QELMAudioProcessor)
};
