/*
 * Lays out and paints the correlation strip. resized() splits the width into a left label, a bar
 * and a right label, and paint draws into those areas, so it relies on resized() having run first.
 * Each paint first drains the processor's queue into the estimator. It then draws the bar outward
 * from the centre by the current correlation, with a centre line and an outline over it.
 */
#include "Correlometer.h"
#include "MeterDrain.h"

Correlometer::Correlometer (QELMAudioProcessor& p, const LineWidths& widths)
    : audioProcessor (p), lineWidths (widths)
{
}

Correlometer::~Correlometer() = default;

//==============================================================================
void Correlometer::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    layoutArea = { 0.0f, 0.0f, w, h };

    // Each label takes w / 7.5. For example, w = 300 gives 40 on each side and a 220-wide bar;
    // jmin keeps the right label from overlapping the left on very narrow strips.
    const auto leftWidth = juce::jmin (w / 7.5f, w);
    leftLabelArea = { 0.0f, 0.0f, leftWidth, h };
    layoutArea.removeFromLeft (leftWidth);

    const auto rightWidth = juce::jmin (leftWidth, w - leftWidth);
    rightLabelArea = { w - rightWidth, 0.0f, rightWidth, h };
    layoutArea.removeFromRight (rightWidth);

    // The bar is inset top and bottom by h / 3.5. At h = 35 that is 10 each side, leaving a
    // 15-high bar starting at y = 10.
    const auto margin = h / 3.5f;
    barArea = { leftWidth,
                margin,
                juce::jmax (0.0f, w - leftWidth - rightWidth),
                juce::jmax (0.0f, h - 2.0f * margin) };

    fontHeight = h / 1.3f;
    cornerSize = barArea.getHeight() / 5.0f;
}

void Correlometer::paint (juce::Graphics& g)
{
    const auto& theme = audioProcessor.themeManager.getCurrentTheme();

    g.setColour (theme.text);
    g.setFont (QN::getFontDaysOne (fontHeight));
    g.drawText ("-1", leftLabelArea, juce::Justification::centred, true);
    g.drawText ("1", rightLabelArea, juce::Justification::centred, true);

    // Draining before reading lets the bar reflect every pair queued since the last paint, up to
    // maxPairsPerDrain per call.
    drainQueue();
    const auto correlation = estimator.getCorrelation();

    const auto half = barArea.getWidth() / 2.0f;
    const auto centre = barArea.getX() + half;
    const auto length = std::abs (correlation) * half;
    // A negative correlation grows the bar leftwards from the centre and a positive one
    // rightwards. For example, -0.5 on a 220-wide bar starts 55 left of the centre and is 55 long.
    const auto barLeft = correlation >= 0.0f ? centre : centre - length;

    g.setColour (theme.accent);
    g.fillRect (juce::Rectangle<float> (barLeft, barArea.getY(), length, barArea.getHeight()));

    g.setColour (theme.text);
    g.drawLine (centre, barArea.getY(), centre, barArea.getBottom(), lineWidths.full);
    g.drawRoundedRectangle (barArea, cornerSize, lineWidths.full);
}

//==============================================================================
void Correlometer::drainQueue() noexcept
{
    // drainCounter is a member so that a backlog larger than maxPairsPerDrain carries on over
    // later paints instead of being read in one.
    drainUpToBound (audioProcessor.correlometerQueue, drainCounter, maxPairsPerDrain,
                    [this] (const Pair& pair) { estimator.push (pair.first, pair.second); });
}
