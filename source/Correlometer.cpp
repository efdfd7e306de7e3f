#include "Correlometer.h"
#include "LineWidths.h"

Correlometer::Correlometer (QELMAudioProcessor& p)
    : audioProcessor (p)
{
}

Correlometer::~Correlometer() = default;

//==============================================================================
void Correlometer::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    layoutArea = { 0.0f, 0.0f, w, h };

    const auto leftWidth = juce::jmin (w / 7.5f, w);
    leftLabelArea = { 0.0f, 0.0f, leftWidth, h };
    layoutArea.removeFromLeft (leftWidth);

    const auto rightWidth = juce::jmin (leftWidth, w - leftWidth);
    rightLabelArea = { w - rightWidth, 0.0f, rightWidth, h };
    layoutArea.removeFromRight (rightWidth);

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

    drainQueue();

    correlation = juce::jlimit (-1.0f, 1.0f, correlation);

    const auto half = barArea.getWidth() / 2.0f;
    const auto centre = barArea.getX() + half;
    const auto length = std::abs (correlation) * half;
    const auto barLeft = correlation >= 0.0f ? centre : centre - length;

    g.setColour (theme.accent);
    g.fillRect (juce::Rectangle<float> (barLeft, barArea.getY(), length, barArea.getHeight()));

    g.setColour (theme.text);
    g.drawLine (centre, barArea.getY(), centre, barArea.getBottom(), linesWidth);
    g.drawRoundedRectangle (barArea, cornerSize, linesWidth);
}

//==============================================================================
void Correlometer::drainQueue() noexcept
{
    Pair pair;

    while (audioProcessor.correlometerQueue.tryDequeue (pair))
    {
        process (pair);

        // The count runs on across paints, so a long backlog is spread over several of them.
        if (++drainCounter >= maxPairsPerDrain)
        {
            drainCounter = 0;
            break;
        }
    }
}

void Correlometer::process (Pair pair) noexcept
{
    auto left = pair.first;
    auto right = pair.second;

    // A running sum that once turns non-finite never recovers, so a pair that could make it
    // so (NaN, infinity or an absurd level) enters the windows as silence instead.
    if (! (std::abs (left) <= maxSampleMagnitude && std::abs (right) <= maxSampleMagnitude))
        left = right = 0.0f;

    crossWindow.update (left * right);
    leftWindow.update (left * left);
    rightWindow.update (right * right);

    const auto gatedMean = [] (RunningWindow& window)
    {
        if (window.mean < powerThreshold)
            window.mean = 0.0f;

        return window.mean;
    };

    const auto a = gatedMean (leftWindow);
    const auto b = gatedMean (rightWindow);

    // The product of the roots, not the root of the product, which overflows for loud means.
    correlation = (a == 0.0f || b == 0.0f) ? 0.0f : crossWindow.mean / (std::sqrt (a) * std::sqrt (b));
}
