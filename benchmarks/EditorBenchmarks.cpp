#include <benchmark/benchmark.h>

#include "PluginEditor.h"
#include "common/ScopedHome.h"

namespace
{
constexpr double rate = 48000.0;
constexpr int refreshRate = 60;

/** An open editor under a throw-away home, on a processor prepared at 48 kHz. */
struct OpenEditor
{
    explicit OpenEditor (int side)
    {
        processor.prepareToPlay (rate, 512);
        editor.reset (dynamic_cast<QELMAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        editor->setSize (side, side);
        editor->timerCallback(); // sizes the vectorscope, as the first tick of a host's editor does
    }

    ~OpenEditor() { editor.reset(); }

    ScopedHome home;
    QELMAudioProcessor processor;
    std::unique_ptr<QELMAudioProcessorEditor> editor;
};

/** One timer tick's worth of output pairs for both meters. */
void feedOneTick (QELMAudioProcessor& processor, juce::Random& random)
{
    for (int i = 0; i < (int) rate / refreshRate; ++i)
    {
        const QELMAudioProcessor::VectorscopeDataType pair { random.nextFloat() - 0.5f, random.nextFloat() - 0.5f };
        processor.vectorscopeQueue.tryEnqueue (pair);
        processor.correlometerQueue.tryEnqueue (pair);
    }
}

/** What each tick costs the message thread: both meters drain a tick of pairs and paint. */
void BM_MeterTick (benchmark::State& state)
{
    OpenEditor open ((int) state.range (0));
    auto& vectorscope = open.editor->getVectorscope();
    auto& correlometer = open.editor->getCorrelometer();
    juce::Image scopeImage (juce::Image::ARGB, vectorscope.getWidth(), vectorscope.getHeight(), true);
    juce::Image meterImage (juce::Image::ARGB, correlometer.getWidth(), correlometer.getHeight(), true);
    juce::Random random (3);

    for (auto _ : state)
    {
        state.PauseTiming();
        feedOneTick (open.processor, random);
        state.ResumeTiming();

        juce::Graphics scopeGraphics (scopeImage);
        vectorscope.paintEntireComponent (scopeGraphics, true);
        juce::Graphics meterGraphics (meterImage);
        correlometer.paintEntireComponent (meterGraphics, true);
    }
}

/** A whole-window repaint, as after a theme change or a change of "bypassAll". */
void BM_EditorFullPaint (benchmark::State& state)
{
    OpenEditor open ((int) state.range (0));
    juce::Image image (juce::Image::ARGB, open.editor->getWidth(), open.editor->getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        open.editor->paintEntireComponent (g, true);
    }
}
} // namespace

BENCHMARK (BM_MeterTick)->Arg (400)->Arg (1500)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EditorFullPaint)->Arg (400)->Arg (1500)->Unit (benchmark::kMicrosecond);
