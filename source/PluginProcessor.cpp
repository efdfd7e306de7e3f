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
      apvts (*this, nullptr, "Params", createParamLayout()),
      lowCutRange (QN::LogNormRange<float> (20.0f, 20000.0f)),
      highCutRange (QN::LogNormRange<float> (20.0f, 20000.0f)),
      rawParameters (apvts)
{
}

QELMAudioProcessor::RawParameters::RawParameters (juce::AudioProcessorValueTreeState& state)
    : noiseMidAmt (state.getRawParameterValue ("noiseMidAmt")),
      noiseSideAmt (state.getRawParameterValue ("noiseSideAmt")),
      noiseMidRls (state.getRawParameterValue ("noiseMidRls")),
      noiseSideRls (state.getRawParameterValue ("noiseSideRls")),
      noiseMidLowCut (state.getRawParameterValue ("noiseMidLowCut")),
      noiseMidHighCut (state.getRawParameterValue ("noiseMidHighCut")),
      noiseSideLowCut (state.getRawParameterValue ("noiseSideLowCut")),
      noiseSideHighCut (state.getRawParameterValue ("noiseSideHighCut")),
      width (state.getRawParameterValue ("width")),
      widthAutoGain (state.getRawParameterValue ("widthAutoGain")),
      stereoize (state.getRawParameterValue ("stereoize")),
      bassMono (state.getRawParameterValue ("bassMono")),
      bypassAll (state.getRawParameterValue ("bypassAll")),
      bypassNoiseMid (state.getRawParameterValue ("bypassNoiseMid")),
      bypassNoiseSide (state.getRawParameterValue ("bypassNoiseSide"))
{
}

QELMAudioProcessor::~QELMAudioProcessor() = default;

//==============================================================================
const juce::String QELMAudioProcessor::getName() const
{
    return "QELM";
}

void QELMAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    const auto fs = (float) newSampleRate;
    sampleRate = fs;
    editorSampleRate.store (fs);

    for (auto* detector : { &midDetector, &sideDetector })
    {
        detector->sampleRate = fs;
        detector->envelope = 0.0f;
        detector->setTimes (0.0f, 50.0f);
        detector->logOutput = true;
        detector->squareInput = true;
    }

    midLowCut.reset (newSampleRate, QN::BasicFilters::onePoleHighPass);
    midHighCut.reset (newSampleRate, QN::BasicFilters::onePoleLowPass);
    sideLowCut.reset (newSampleRate, QN::BasicFilters::onePoleHighPass);
    sideHighCut.reset (newSampleRate, QN::BasicFilters::onePoleLowPass);

    // Forces the next block to tune all four noise filters.
    lastCutoffValues.fill (-1.0f);

    stereoizeDelay.prepare (fs);
    bandSplitter.prepare (fs);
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

    for (auto channel = numInputs; channel < getTotalNumOutputChannels() && channel < numChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    if (numInputs == 0 || numChannels == 0 || ! isPrepared)
        return;

    readParameters();

    if (bypassAllOn || numSamples == 0)
        return;

    const auto second = (numInputs >= 2 && numChannels >= 2) ? 1 : 0;
    processSamples (buffer.getWritePointer (0), buffer.getWritePointer (second), numSamples);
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
namespace
{
constexpr auto sqrt2 = 1.4142135f;

// Beyond this magnitude a sample is no signal but a fault; larger values could overflow x²
// in the detectors. Such a frame is treated as silence so that no state is poisoned.
constexpr auto inputLimit = 1.0e15f;

// The largest level whose dB value, as the detector computes it, is at or below -96 dB. The
// chain compares levels with it instead of converting every sample to dB.
const float silenceLevel = []
{
    auto level = EnvelopeDetector::floorLevel;

    for (;;)
    {
        const auto next = std::nextafter (level, 1.0f);

        if (20.0f * std::log10 (next) > -96.0f)
            return level;

        level = next;
    }
}();

float dbToGain (float db) noexcept
{
    return std::pow (10.0f, db / 20.0f);
}
} // namespace

void QELMAudioProcessor::readParameters() noexcept
{
    const auto& p = rawParameters;

    const auto midAmount = p.noiseMidAmt->load();
    const auto sideAmount = p.noiseSideAmt->load();
    noiseActive = { midAmount != 0.0f, sideAmount != 0.0f };

    if (midAmount != 0.0f)
        noiseOffsetDb[0] = midAmount * 60.0f - 50.0f;

    if (sideAmount != 0.0f)
        noiseOffsetDb[1] = sideAmount * 60.0f - 50.0f;

    for (auto [detector, release] : { std::pair (&midDetector, p.noiseMidRls), std::pair (&sideDetector, p.noiseSideRls) })
    {
        detector->setTimes (0.0f, release->load() * 100.0f);
        detector->logOutput = true;
        detector->squareInput = true;
    }

    const float cuts[] = { p.noiseMidLowCut->load(), p.noiseMidHighCut->load(),
                           p.noiseSideLowCut->load(), p.noiseSideHighCut->load() };
    QN::BasicFilters* const filters[] = { &midLowCut, &midHighCut, &sideLowCut, &sideHighCut };

    for (size_t i = 0; i < 4; ++i)
    {
        if (cuts[i] != lastCutoffValues[i])
        {
            lastCutoffValues[i] = cuts[i];
            const auto& range = (i % 2 == 0) ? lowCutRange : highCutRange;
            filters[i]->setCutoff (range.convertFrom0to1 (cuts[i]));
        }
    }

    const auto w = p.width->load();

    if (w <= 0.5f)
    {
        sideGain = 2.0f * w;
        autoGain = 1.0f;
    }
    else
    {
        const auto u = (w - 0.5f) * 2.0f;
        sideGain = dbToGain (20.0f * u);
        autoGain = dbToGain (-14.142136f * u);
    }

    widthAutoGainOn = p.widthAutoGain->load() != 0.0f;
    stereoizeAmount = p.stereoize->load();
    bassMonoOn = p.bassMono->load() != 0.0f;
    bypassAllOn = p.bypassAll->load() != 0.0f;
    bypassNoiseMidOn = p.bypassNoiseMid->load() != 0.0f;
    bypassNoiseSideOn = p.bypassNoiseSide->load() != 0.0f;
}

void QELMAudioProcessor::processSamples (float* left, float* right, int numSamples) noexcept
{
    // Block settings in locals, so that stores into the buffer do not force them to be reloaded.
    const auto stereoize = stereoizeAmount;
    const auto widthGain = sideGain;
    const auto autoGainOn = widthAutoGainOn;
    const auto loudness = autoGain;
    const auto bassMono = bassMonoOn;
    const auto midNoiseAllowed = ! bypassNoiseMidOn;
    const auto sideNoiseAllowed = ! bypassNoiseSideOn;
    auto midNoiseOn = noiseActive[0];
    auto sideNoiseOn = noiseActive[1];

    // 10^((level dB + offset) / 20) is the linear level times 10^(offset / 20).
    const auto midNoiseGain = dbToGain (noiseOffsetDb[0]);
    const auto sideNoiseGain = dbToGain (noiseOffsetDb[1]);

    NoiseDraw noise (noiseRandom);

    // Samples go through in runs: first everything up to the return to left and right, then the
    // crossover over the whole run (its four paths side by side), then meters and output.
    constexpr int runLength = 64;
    float runLeft[runLength], runRight[runLength];
    float lowLeft[runLength], highLeft[runLength], lowRight[runLength], highRight[runLength];
    bool runFaulty[runLength];

    for (int start = 0; start < numSamples; start += runLength)
    {
        const auto count = std::min (runLength, numSamples - start);

        for (int j = 0; j < count; ++j)
        {
            auto L = left[start + j];
            auto R = right[start + j];

            const auto ordinary = std::abs (L) <= inputLimit && std::abs (R) <= inputLimit;
            runFaulty[j] = ! ordinary;

            if (! ordinary)
            {
                L = 0.0f;
                R = 0.0f;
            }

            const auto midIn = (L + R) / sqrt2;
            const auto x = (std::abs (L) + std::abs (R)) * 0.5f;
            const auto midLevel = midDetector.processLevel (x);
            const auto sideLevel = sideDetector.processLevel (x);

            if (midLevel <= silenceLevel)
                midNoiseOn = false;

            if (sideLevel <= silenceLevel)
                sideNoiseOn = false;

            const auto s = stereoize * stereoizeDelay.process (midIn);
            L = L + s;
            R = R - s;

            auto mid = (L + R) / sqrt2;
            auto side = (L - R) / sqrt2 * widthGain;

            if (autoGainOn)
            {
                mid = mid * loudness;
                side = side * loudness;
            }

            if (midNoiseOn && midNoiseAllowed)
            {
                const auto A = midLevel * midNoiseGain;
                const auto n = noise.next() * A - 0.5f * A;
                mid = mid + midHighCut.processSample (midLowCut.processSample (n));
            }

            if (sideNoiseOn && sideNoiseAllowed)
            {
                const auto A = sideLevel * sideNoiseGain;
                const auto n = noise.next() * A - 0.5f * A;
                side = side + sideHighCut.processSample (sideLowCut.processSample (n));
            }

            runLeft[j] = (mid + side) / sqrt2;
            runRight[j] = (mid - side) / sqrt2;
        }

        if (bassMono)
        {
            bandSplitter.processStereo (runLeft, runRight, lowLeft, highLeft, lowRight, highRight, count);

            for (int j = 0; j < count; ++j)
            {
                const auto low = (lowLeft[j] + lowRight[j]) * 0.5f;
                runLeft[j] = low + highLeft[j];
                runRight[j] = low + highRight[j];
            }

            splitterOutputs[0][0] = lowLeft[count - 1];
            splitterOutputs[0][1] = highLeft[count - 1];
            splitterOutputs[1][0] = lowRight[count - 1];
            splitterOutputs[1][1] = highRight[count - 1];
        }

        for (int j = 0; j < count; ++j)
        {
            auto L = runLeft[j];
            auto R = runRight[j];

            if (runFaulty[j])
            {
                L = 0.0f;
                R = 0.0f;
            }

            vectorscopeQueue.tryEnqueue ({ (L + R) / sqrt2, (L - R) / sqrt2 });
            correlometerQueue.tryEnqueue ({ L, R });

            // With one channel both pointers are the same, and R is written last.
            left[start + j] = L;
            right[start + j] = R;
        }
    }

    noise.storeInto (noiseRandom);
    noiseActive = { midNoiseOn, sideNoiseOn };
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
