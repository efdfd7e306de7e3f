/*
 * Draws the processor's mid/side pairs as dots. prepare() sizes two equal frame buffers. Each
 * paint drains the queue into the write buffer, and that buffer is swapped with the read buffer
 * whenever it fills. writeIndex carries over between paints, so one frame may fill across several
 * paints, and paint always draws the last full frame.
 */
#include "Vectorscope.h"
#include "MeterDrain.h"

Vectorscope::Vectorscope (QELMAudioProcessor& p, const LineWidths& widths)
    : audioProcessor (p), lineWidths (widths)
{
}

Vectorscope::~Vectorscope() = default;

//==============================================================================
void Vectorscope::prepare (int refreshRate)
{
    // The index is reset before the buffers are resized, so store never writes past a smaller
    // frame.
    writeIndex = 0;

    // For example, 48000 Hz at 60 Hz gives 800 pairs per frame, and 44100 Hz at 60 Hz gives 735
    // after truncation.
    const auto pointsPerFrame = audioProcessor.editorSampleRate.load() / (float) refreshRate;

    // Written so that NaN, infinity (a zero rate) and anything below one sample all fail.
    const auto usable = pointsPerFrame >= 1.0f && pointsPerFrame < (float) std::numeric_limits<int>::max();
    numPoints = usable ? (int) pointsPerFrame : 0;

    // Until the first frame completes, the read buffer holds zero pairs, each drawn as a dot at
    // the centre.
    pointsA.assign ((size_t) numPoints, Pair {});
    pointsB.assign ((size_t) numPoints, Pair {});

    // Without a slot to fill there is nothing to store or draw, so the scope stays unprepared.
    prepared = numPoints > 0;
}

void Vectorscope::resized()
{
    const auto bounds = getLocalBounds().toFloat();

    // The scope is inset by half the line width, so the outline, stroked across its edge, stays
    // inside the component.
    scopeArea = { lineWidths.half,
                  lineWidths.half,
                  juce::jmax (0.0f, bounds.getWidth() - 2.0f * lineWidths.half),
                  juce::jmax (0.0f, bounds.getHeight() - 2.0f * lineWidths.half) };

    // The dot diameter is a two-hundredth of the scope height, e.g. 2 px at 400 px.
    dotSize = scopeArea.getHeight() / 200.0f;
}

void Vectorscope::paint (juce::Graphics& g)
{
    const auto& theme = audioProcessor.themeManager.getCurrentTheme();

    if (prepared)
    {
        g.setColour (theme.accent);
        // Draining before the loop means the frame drawn is the newest complete one.
        drainQueue();

        const auto halfWidth = scopeArea.getWidth() / 2.0f;
        const auto halfHeight = scopeArea.getHeight() / 2.0f;

        // Side −1..1 maps from left to right and mid −1..1 from top to bottom. With a scope 200
        // wide, side 0.5 puts the dot's box at x = 150 from the scope's left.
        for (int i = 0; i < numPoints; ++i)
        {
            const auto& point = (*readPoints)[(size_t) i];
            const auto mid = point.first;
            const auto side = point.second;

            // Also rejects non-finite pairs, whose squares never compare below 1.
            if (mid * mid + side * side < 1.0f)
                g.fillEllipse (scopeArea.getX() + (side + 1.0f) * halfWidth,
                               scopeArea.getY() + (mid + 1.0f) * halfHeight,
                               dotSize,
                               dotSize);
        }
    }

    g.setColour (theme.text);
    // The outline is drawn over the dots and also when unprepared.
    g.drawEllipse (scopeArea, lineWidths.full);
}

void Vectorscope::drainQueue() noexcept
{
    // Each stored pair advances writeIndex. When the index reaches numPoints, the full frame
    // becomes the read buffer and writing restarts at 0.
    const auto store = [this] (const Pair& point)
    {
        (*writePoints)[(size_t) writeIndex] = point;

        if (++writeIndex == numPoints)
        {
            writeIndex = 0;
            std::swap (readPoints, writePoints);
        }
    };

    // maxPairsPerDrain is passed as the bound on the queue drain that store is given to.
    drainUpToBound (audioProcessor.vectorscopeQueue, drainCounter, maxPairsPerDrain, store);
}
