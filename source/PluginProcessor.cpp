#include "PluginProcessor.h"
#include "WidthParam.h"

namespace
{
// The framework's XML reader recurses once per nesting level, so a hostile state of deeply
// nested elements would overflow the stack. Our documents are two levels deep; this counts the
// levels of the text the framework would read and refuses anything far deeper.
bool xmlNestingIsShallow (const void* data, int sizeInBytes)
{
    constexpr int maxDepth = 32;

    if (data == nullptr || sizeInBytes <= 8)
        return true;

    const auto* bytes = static_cast<const char*> (data);
    const auto lengthField = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto* text = bytes + 8;
    const auto* end = text + juce::jmax (0, juce::jmin (lengthField, sizeInBytes - 8));

    const auto skipPast = [&end] (const char* p, char terminator)
    {
        while (p < end && *p != terminator && *p != 0)
            ++p;
        return p;
    };

    int depth = 0;

    for (auto* p = text; p < end && *p != 0; ++p)
    {
        if (*p != '<')
            continue;

        const auto next = p + 1 < end ? p[1] : 0;

        if (next == '/')
        {
            --depth;
            p = skipPast (p, '>');
            continue;
        }

        if (next == '?' || next == '!')
        {
            p = skipPast (p, '>');
            continue;
        }

        if (++depth > maxDepth)
            return false;

        // Walk to the end of the tag, stepping over quoted attribute values.
        char previous = 0;

        for (++p; p < end && *p != 0 && *p != '>'; ++p)
        {
            if (*p == '"' || *p == '\'')
                p = skipPast (p + 1, *p);

            if (p < end)
                previous = *p;
        }

        if (previous == '/')
            --depth;
    }

    return true;
}
} // namespace

QELMAudioProcessor::QELMAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Params", createParamLayout())
{
}

QELMAudioProcessor::~QELMAudioProcessor() = default;

//==============================================================================
const juce::String QELMAudioProcessor::getName() const
{
    return "QELM";
}

void QELMAudioProcessor::prepareToPlay (double sampleRate, int)
{
    const auto fs = (float) sampleRate;
    editorSampleRate.store (fs);
    readyForEditor.store (true);
}

void QELMAudioProcessor::releaseResources()
{
}

void QELMAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

double QELMAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool QELMAudioProcessor::acceptsMidi() const { return false; }
bool QELMAudioProcessor::producesMidi() const { return false; }
bool QELMAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* QELMAudioProcessor::createEditor()
{
    // The editor window is built later; until then hosts get the framework's generic one.
    return new juce::GenericAudioProcessorEditor (*this);
}

bool QELMAudioProcessor::hasEditor() const { return true; }

int QELMAudioProcessor::getNumPrograms() { return 1; }
int QELMAudioProcessor::getCurrentProgram() { return 0; }
void QELMAudioProcessor::setCurrentProgram (int) {}
const juce::String QELMAudioProcessor::getProgramName (int) { return {}; }
void QELMAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void QELMAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void QELMAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! xmlNestingIsShallow (data, sizeInBytes))
        return;

    auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;

    auto newState = juce::ValueTree::fromXml (*xml);

    for (auto child : newState)
    {
        // The framework's clamping lets a stored "nan" through to the audio thread; such a
        // value is treated like a missing one, which restores the parameter's default.
        if (child.hasProperty ("value") && std::isnan ((double) child.getProperty ("value")))
            child.removeProperty ("value", nullptr);
    }

    // A parameter that the document does not name keeps its current value.
    for (auto* parameter : getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            if (! newState.getChildWithProperty ("id", ranged->getParameterID()).isValid())
            {
                juce::ValueTree child ("PARAM");
                child.setProperty ("id", ranged->getParameterID(), nullptr);
                child.setProperty ("value", ranged->convertFrom0to1 (ranged->getValue()), nullptr);
                newState.appendChild (child, nullptr);
            }
        }
    }

    apvts.replaceState (newState);
}

bool QELMAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout QELMAudioProcessor::createParamLayout()
{
    using QN::ParamTypes::FullFrequencyRange;
    using QN::ParamTypes::GenericRange;
    using QN::ParamTypes::LinearRange;
    using QN::ParamTypes::Precentage;
    using Bool = QN::MetaParameter<juce::AudioParameterBool>;

    GenericRange::Options amountOptions;
    amountOptions.decimals = 0;
    amountOptions.appendSuffix = true;
    amountOptions.showPlus = true;
    amountOptions.suffix = " dB";
    amountOptions.minText = "-inf";

    GenericRange::Options releaseOptions;
    releaseOptions.decimals = 0;
    releaseOptions.appendSuffix = true;
    releaseOptions.showPlus = false;
    releaseOptions.suffix = "ms";

    const juce::NormalisableRange<float> range (0.0f, 1.0f, 1e-7f, 1.0f);
    const auto id = [] (const char* text) { return juce::ParameterID (text, 0); };

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    parameters.push_back (std::make_unique<Bool> (id ("bypassAll"), "Bypass All", false));
    parameters.push_back (std::make_unique<WidthParam> (id ("width"), "Width", range, 0.5f));
    parameters.push_back (std::make_unique<Bool> (id ("widthAutoGain"), "Width Auto Gain", false));
    parameters.push_back (std::make_unique<Precentage> (id ("stereoize"), "Stereoize", range, 0.0f));
    parameters.push_back (std::make_unique<Bool> (id ("bassMono"), "Bass Mono", false));

    parameters.push_back (std::make_unique<Bool> (id ("bypassNoiseMid"), "Bypass Noise Mid", false));
    parameters.push_back (std::make_unique<LinearRange> (id ("noiseMidAmt"), "Noise Mid Amount", range, 0.0f, amountOptions, -50.0f, 10.0f));
    parameters.push_back (std::make_unique<LinearRange> (id ("noiseMidRls"), "Noise Mid Release", range, 0.5f, releaseOptions, 0.0f, 100.0f));
    parameters.push_back (std::make_unique<FullFrequencyRange> (id ("noiseMidLowCut"), "Noise Mid Low Cut", range, 0.0f));
    parameters.push_back (std::make_unique<FullFrequencyRange> (id ("noiseMidHighCut"), "Noise Mid High Cut", range, 1.0f));

    parameters.push_back (std::make_unique<Bool> (id ("bypassNoiseSide"), "Bypass Noise Side", false));
    parameters.push_back (std::make_unique<LinearRange> (id ("noiseSideAmt"), "Noise Side Amount", range, 0.0f, amountOptions, -50.0f, 10.0f));
    parameters.push_back (std::make_unique<LinearRange> (id ("noiseSideRls"), "Noise Side Release", range, 0.5f, releaseOptions, 0.0f, 100.0f));
    parameters.push_back (std::make_unique<FullFrequencyRange> (id ("noiseSideLowCut"), "Noise Side Low Cut", range, 0.0f));
    parameters.push_back (std::make_unique<FullFrequencyRange> (id ("noiseSideHighCut"), "Noise Side High Cut", range, 1.0f));

    return { std::make_move_iterator (parameters.begin()), std::make_move_iterator (parameters.end()) };
}

//==============================================================================
// The framework's plug-in client calls this to create each instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QELMAudioProcessor();
}
