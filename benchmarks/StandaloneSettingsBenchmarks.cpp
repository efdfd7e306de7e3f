#include <benchmark/benchmark.h>

#include <QN_Components/QN_Components.h>

#include "StandaloneSettings.h"
#include "common/BinaryEnvelope.h"

namespace
{
/** A settings file alone in a temporary folder. */
class SettingsOnDisk
{
public:
    explicit SettingsOnDisk (const juce::String& textToUse) : text (textToUse) { write(); }

    ~SettingsOnDisk() { folder.deleteRecursively(); }

    /** Puts the text back in place, and nothing else beside it. */
    void write() const
    {
        folder.deleteRecursively();
        folder.createDirectory();
        file.replaceWithText (text, false, false, "\n");
    }

    const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("qelm-settings-bench-" + juce::Uuid().toString()) };
    const juce::File file { folder.getChildFile ("QELM.settings") };
    const juce::String text;
};

juce::String properties (const juce::String& rootAttributes, const juce::String& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES" + rootAttributes + ">\n" + values + "</PROPERTIES>\n";
}

/** What the framework's standalone window writes: the audio setup, the window's place and,
    unless left out, the largest plug-in state the processor accepts.
*/
juce::String ordinaryValues (bool withState)
{
    const auto stateText = "<Params" + juce::String::repeatedString (" ", (int) QN::XmlGuard::defaultMaxBytes - 9) + "/>";

    return "  <VALUE name=\"audioSetup\">\n"
           "    <DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"HDA Intel PCH, ALC3246 Analog\" "
           "audioDeviceRate=\"48000.0\" audioDeviceBufferSize=\"512\" audioDeviceOutChans=\"11\"/>\n"
           "  </VALUE>\n"
           "  <VALUE name=\"shouldMuteInput\" val=\"1\"/>\n"
           "  <VALUE name=\"windowX\" val=\"120\"/>\n"
           "  <VALUE name=\"windowY\" val=\"80\"/>\n"
           + (withState ? "  <VALUE name=\"filterState\" val=\"" + binaryEnvelope (stateText).toBase64Encoding() + "\"/>\n"
                        : juce::String());
}

/** An attribute on the root element that costs the framework's reader the most the check lets
    through. The root's attributes are read three times: once by the check and twice as the
    framework opens the file. Each reference to a character outside the BMP grows the value by
    four bytes, so that the reader copies the whole value at every one of them.
*/
juce::String costliestAcceptedFile()
{
    const auto withReferences = [] (int numReferences)
    {
        return properties (" x=\"" + juce::String::repeatedString ("&#65536;", numReferences) + "\"", ordinaryValues (false));
    };

    int low = 0, high = (int) StandaloneSettings::maxBytes / 8;

    while (high - low > 1)
    {
        const auto middle = (low + high) / 2;
        const auto text = withReferences (middle);
        const auto accepted = text.getNumBytesAsUTF8() <= StandaloneSettings::maxBytes
                           && QN::XmlGuard::accepts (text, StandaloneSettings::maxBytes);
        (accepted ? low : high) = middle;
    }

    return withReferences (low);
}

/** What the framework's standalone window reads of its settings as it opens. */
void startUp (const juce::File& file)
{
    const auto settings = StandaloneSettings::open (file, StandaloneSettings::getOptions ("QELM"));
    benchmark::DoNotOptimize (settings->getXmlValue ("audioSetup"));
    benchmark::DoNotOptimize (settings->getIntValue ("windowX"));

    juce::MemoryBlock state;
    benchmark::DoNotOptimize (state.fromBase64Encoding (settings->getValue ("filterState")));
}

void startUpRepeatedly (benchmark::State& state, const juce::String& text, bool accepted)
{
    const SettingsOnDisk settings (text);

    if (StandaloneSettings::isSafeToRead (settings.file) != accepted)
        state.SkipWithError (accepted ? "the check refuses the file" : "the check accepts the file");

    for (auto _ : state)
    {
        // A refused file is set aside as it is checked.
        if (! accepted)
        {
            state.PauseTiming();
            settings.write();
            state.ResumeTiming();
        }

        startUp (settings.file);
    }

    state.counters["fileBytes"] = (double) text.getNumBytesAsUTF8();
}

void BM_StartUpWithOrdinarySettings (benchmark::State& state)
{
    startUpRepeatedly (state, properties ({}, ordinaryValues (true)), true);
}

void BM_StartUpWithTheCostliestAcceptedSettings (benchmark::State& state)
{
    startUpRepeatedly (state, costliestAcceptedFile(), true);
}

/** 256 KiB with 32,000 references in one value: refused, set aside, and the window opens on
    fresh settings.
*/
void BM_StartUpWithAReferenceHeavyFile (benchmark::State& state)
{
    const auto value = juce::String::repeatedString ("&#65536;", 32000);
    startUpRepeatedly (state, properties ({}, "  <VALUE name=\"x\" val=\"" + value + "\"/>\n"), false);
}
} // namespace

BENCHMARK (BM_StartUpWithOrdinarySettings)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_StartUpWithTheCostliestAcceptedSettings)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_StartUpWithAReferenceHeavyFile)->Unit (benchmark::kMillisecond);
