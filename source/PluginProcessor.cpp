/*
 * Sets up the plug-in instance. It builds the parameter tree, caches each parameter's atomic value
 * with a finite default to fall back on, and prepares detectors, noise filters, delay and
 * crossover for one sample rate. Each block then goes through readParameters and then
 * processSamples. State is saved as the tree's XML, and on restore a new tree is built from the
 * declared parameters once the binary passes a guard. Until prepareToPlay has seen a usable rate,
 * processBlock returns early and audio passes through.
 */
#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "WidthParam.h"

// Both cut ranges run from 20 to 20000 and turn a stored 0..1 cut value into the cutoff that
// readParameters hands to the filters; rawParameters comes last because every RawValue looks its
// parameter up in apvts, which must already exist.
QELMAudioProcessor::QELMAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Params", createParamLayout()),
      lowCutRange (QN::LogNormRange<float> (20.0f, 20000.0f)),
      highCutRange (QN::LogNormRange<float> (20.0f, 20000.0f)),
      rawParameters (apvts)
{
}

QELMAudioProcessor::RawParameters::RawParameters (juce::AudioProcessorValueTreeState& state)
    : noiseMidAmt (state, "noiseMidAmt"),
      noiseSideAmt (state, "noiseSideAmt"),
      noiseMidRls (state, "noiseMidRls"),
      noiseSideRls (state, "noiseSideRls"),
      noiseMidLowCut (state, "noiseMidLowCut"),
      noiseMidHighCut (state, "noiseMidHighCut"),
      noiseSideLowCut (state, "noiseSideLowCut"),
      noiseSideHighCut (state, "noiseSideHighCut"),
      width (state, "width"),
      widthAutoGain (state, "widthAutoGain"),
      stereoize (state, "stereoize"),
      bassMono (state, "bassMono"),
      bypassAll (state, "bypassAll"),
      bypassNoiseMid (state, "bypassNoiseMid"),
      bypassNoiseSide (state, "bypassNoiseSide")
{
}

QELMAudioProcessor::RawValue::RawValue (juce::AudioProcessorValueTreeState& state, const juce::String& id)
    : value (state.getRawParameterValue (id))
{
    auto* parameter = state.getParameter (id);
    // The default is kept in the same plain units as the raw value, so load() can hand it back
    // unchanged; with the shared 0..1 range, width's default of 0.5 stays 0.5.
    fallback = parameter->convertFrom0to1 (parameter->getDefaultValue());
}

float QELMAudioProcessor::RawValue::load() const noexcept
{
    // Both NaN and infinity fail isfinite, so either reads as the fallback.
    const auto v = value->load();
    return std::isfinite (v) ? v : fallback;
}

QELMAudioProcessor::~QELMAudioProcessor() = default;

//==============================================================================
const juce::String QELMAudioProcessor::getName() const
{
    return "QELM";
}

void QELMAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    // A rate that is no positive number leaves the chain unprepared, so audio passes through
    // untouched; the editor keeps the last rate it was given.
    if (! (newSampleRate > 0.0 && std::isfinite (newSampleRate)))
    {
        isPrepared = false;
        // Raised on this path too, so the flag tells that prepareToPlay ran, not that the chain is
        // ready.
        readyForEditor.store (true);
        return;
    }

    // Buffers are sized from the rate, so a huge one runs as the highest rate the chain takes.
    const auto fs = (float) juce::jmin (newSampleRate, maxSampleRate);
    sampleRate = fs;
    editorSampleRate.store (fs);

    // Envelopes restart at zero with a release of 50, the same as a release parameter at its
    // default 0.5 times 100 in readParameters.
    for (auto* detector : { &midDetector, &sideDetector })
    {
        detector->sampleRate = fs;
        detector->envelope = 0.0f;
        detector->setTimes (0.0f, 50.0f);
        detector->logOutput = true;
        detector->squareInput = true;
    }

    // A low cut is a one-pole high-pass and a high cut a one-pole low-pass, on both mid and side.
    midLowCut.reset (fs, QN::BasicFilters::onePoleHighPass);
    midHighCut.reset (fs, QN::BasicFilters::onePoleLowPass);
    sideLowCut.reset (fs, QN::BasicFilters::onePoleHighPass);
    sideHighCut.reset (fs, QN::BasicFilters::onePoleLowPass);

    // Forces the next block to tune all four noise filters.
    lastCutoffValues.fill (-1.0f);

    stereoizeDelay.prepare (fs);
    bandSplitter.prepare (fs);
    // Set only after every part has the new rate.
    isPrepared = true;

    readyForEditor.store (true);
}

void QELMAudioProcessor::releaseResources()
{
}

void QELMAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numInputs = getTotalNumInputChannels();
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    // Output channels with no matching input are cleared, so they never carry stale data.
    for (auto channel = numInputs; channel < getTotalNumOutputChannels() && channel < numChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    if (numInputs == 0 || numChannels == 0 || ! isPrepared)
        return;

    // Read before the bypass test, because bypassAllOn itself is set here.
    readParameters();

    // A bypassed block leaves the buffer as it came in and feeds nothing to the meter queues.
    if (bypassAllOn || numSamples == 0)
        return;

    // On a mono layout second is 0, so both pointers name channel 0; processSamples relies on
    // writing R last in that case.
    const auto second = (numInputs >= 2 && numChannels >= 2) ? 1 : 0;
    processSamples (buffer.getWritePointer (0), buffer.getWritePointer (second), numSamples);
}

double QELMAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool QELMAudioProcessor::acceptsMidi() const { return false; }
bool QELMAudioProcessor::producesMidi() const { return false; }
bool QELMAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* QELMAudioProcessor::createEditor()
{
    return new QELMAudioProcessorEditor (*this);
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
    // Our own states are under a kilobyte; anything that juce::XmlDocument, behind
    // getXmlFromBinary(), would hang, crash or overflow its stack on is refused before it is parsed.
    if (! QN::XmlGuard::acceptsBinaryEnvelope (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    // juce::XmlElement::hasTagName() asserts when only the case differs, which is accepted here.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    // The restored tree holds only the declared parameters, never the document's own structure.
    apvts.replaceState (stateFromDocument (*xml));
}

juce::ValueTree QELMAudioProcessor::stateFromDocument (const juce::XmlElement& document) const
{
    // Built from what a state holds and nothing else: juce::ValueTree::fromXml would keep every
    // foreign attribute and child for all later saves, and decodes "base64:" attributes of any
    // size the text claims.
    juce::ValueTree state (apvts.state.getType());

    // Parameters that are not ranged are skipped, so the rebuilt tree names only ranged ones.
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto& id = ranged->getParameterID();
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);

        // The tag is matched without regard to case but the id exactly; with duplicate entries the
        // first one wins.
        const auto* stored = [&]() -> const juce::XmlElement*
        {
            for (auto* e : document.getChildIterator())
                if (e->getTagName().equalsIgnoreCase ("PARAM") && e->getStringAttribute ("id") == id)
                    return e;

            return nullptr;
        }();

        if (stored == nullptr)
        {
            // A parameter that the document does not name keeps its current value.
            child.setProperty ("value", ranged->convertFrom0to1 (ranged->getValue()), nullptr);
        }
        else if (stored->hasAttribute ("value"))
        {
            // Read with juce::String::getDoubleValue, as juce::var converts the tree's text for the
            // parameter; "nan" counts as missing, which restores the default, since the clamping in
            // juce::NormalisableRange::convertTo0to1 would let it through to the audio thread.
            const auto value = stored->getStringAttribute ("value").getDoubleValue();

            if (! std::isnan (value))
                child.setProperty ("value", value, nullptr);
        }

        // The child is added even without a value, so every ranged parameter appears in the new
        // tree.
        state.appendChild (child, nullptr);
    }

    return state;
}

bool QELMAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    // For example, mono in with stereo out is refused; only mono-to-mono and stereo-to-stereo
    // pass.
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

    // Amounts show whole decibels with a plus sign, and "-inf" at the bottom of the range.
    GenericRange::Options amountOptions;
    amountOptions.decimals = 0;
    amountOptions.appendSuffix = true;
    amountOptions.showPlus = true;
    amountOptions.suffix = " dB";
    amountOptions.minText = "-inf";

    // Release shows whole milliseconds from 0 to 100; the default 0.5 is 50.
    GenericRange::Options releaseOptions;
    releaseOptions.decimals = 0;
    releaseOptions.appendSuffix = true;
    releaseOptions.showPlus = false;
    releaseOptions.suffix = "ms";

    // Every non-boolean parameter stores a 0..1 value on this linear range; readParameters turns
    // it into dB, ms or a cutoff.
    const juce::NormalisableRange<float> range (0.0f, 1.0f, 1e-7f, 1.0f);
    const auto id = [] (const char* text) { return juce::ParameterID (text, 0); };

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    parameters.push_back (std::make_unique<Bool> (id ("bypassAll"), "Bypass All", false));
    parameters.push_back (std::make_unique<WidthParam> (id ("width"), "Width", range, 0.5f));
    parameters.push_back (std::make_unique<Bool> (id ("widthAutoGain"), "Width Auto Gain", false));
    parameters.push_back (std::make_unique<Precentage> (id ("stereoize"), "Stereoize", range, 0.0f));
    parameters.push_back (std::make_unique<Bool> (id ("bassMono"), "Bass Mono", false));

    parameters.push_back (std::make_unique<Bool> (id ("bypassNoiseMid"), "Bypass Noise Mid", false));
    // The amount spans -50 to 10 dB, matching amount × 60 − 50 in readParameters; 0.5 gives −20
    // dB, and exactly 0 turns that noise off.
    parameters.push_back (std::make_unique<LinearRange> (id ("noiseMidAmt"), "Noise Mid Amount", range, 0.0f, amountOptions, -50.0f, 10.0f));
    parameters.push_back (std::make_unique<LinearRange> (id ("noiseMidRls"), "Noise Mid Release", range, 0.5f, releaseOptions, 0.0f, 100.0f));
    // Low cut defaults to 0, which is 20, and high cut to 1, which is 20000, so the noise filters
    // start fully open.
    parameters.push_back (std::make_unique<FullFrequencyRange> (id ("noiseMidLowCut"), "Noise Mid Low Cut", range, 0.0f));
    parameters.push_back (std::make_unique<FullFrequencyRange> (id ("noiseMidHighCut"), "Noise Mid High Cut", range, 1.0f));

    parameters.push_back (std::make_unique<Bool> (id ("bypassNoiseSide"), "Bypass Noise Side", false));
    parameters.push_back (std::make_unique<LinearRange> (id ("noiseSideAmt"), "Noise Side Amount", range, 0.0f, amountOptions, -50.0f, 10.0f));
    parameters.push_back (std::make_unique<LinearRange> (id ("noiseSideRls"), "Noise Side Release", range, 0.5f, releaseOptions, 0.0f, 100.0f));
    parameters.push_back (std::make_unique<FullFrequencyRange> (id ("noiseSideLowCut"), "Noise Side Low Cut", range, 0.0f));
    parameters.push_back (std::make_unique<FullFrequencyRange> (id ("noiseSideHighCut"), "Noise Side High Cut", range, 1.0f));

    // The unique pointers are moved into the layout, which takes ownership of them.
    return { std::make_move_iterator (parameters.begin()), std::make_move_iterator (parameters.end()) };
}

//==============================================================================
// Each format wrapper of juce_audio_plugin_client calls this to create an instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QELMAudioProcessor();
}
