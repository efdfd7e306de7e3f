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

    /** The highest rate the chain runs at, far above the 768 kHz of the fastest audio
        interfaces; a host that asks for more gets this one, so that no buffer grows without bound.
    */
    static constexpr double maxSampleRate = 1.0e7;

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

    /** The parameter tree for a restored document: each parameter's value from the first PARAM
        child naming it, or its current value where the document names none.
    */
    juce::ValueTree stateFromDocument (const juce::XmlElement& document) const;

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

    // A parameter's atomic raw value, looked up once so that a block reads it without a search.
    // A value that is not a finite number (a host may send NaN) reads as the parameter's default,
    // so that it never reaches the chain's filters, whose state it would poison for good.
    struct RawValue
    {
        RawValue (juce::AudioProcessorValueTreeState&, const juce::String& id);
        float load() const noexcept;

        std::atomic<float>* value;
        float fallback;
    };

    struct RawParameters
    {
        explicit RawParameters (juce::AudioProcessorValueTreeState&);

        RawValue noiseMidAmt;
        RawValue noiseSideAmt;
        RawValue noiseMidRls;
        RawValue noiseSideRls;
        RawValue noiseMidLowCut;
        RawValue noiseMidHighCut;
        RawValue noiseSideLowCut;
        RawValue noiseSideHighCut;
        RawValue width;
        RawValue widthAutoGain;
        RawValue stereoize;
        RawValue bassMono;
        RawValue bypassAll;
        RawValue bypassNoiseMid;
        RawValue bypassNoiseSide;
    };

    const RawParameters rawParameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QELMAudioProcessor)
};
