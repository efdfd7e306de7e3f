/*
 * Draws the mid or side main slider as one closed path. Its outer edges are straight with rounded
 * corners. Its inner edge follows an arc about the vectorscope's centre and joins those edges
 * through quadratic corners. The fill is that path clipped to a rectangle rising from the bottom
 * by the value, and the outline is stroked over it unclipped. The scope's area and position must
 * already be laid out, since they set the circle; when a label is given, each paint also rewrites
 * its text.
 */
#include "MainSideSlidersLook.h"
#include "DrawnFraction.h"

MainSideSlidersLook::MainSideSlidersLook (QELMAudioProcessor& p, const Vectorscope& scope, juce::Label* label,
                                          const LineWidths& widths)
    : audioProcessor (p), vectorscope (scope), textLabel (label), lineWidths (widths)
{
}

MainSideSlidersLook::~MainSideSlidersLook() = default;

int MainSideSlidersLook::getSliderThumbRadius (juce::Slider&)
{
    return 0;
}

//==============================================================================
void MainSideSlidersLook::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                            juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto isMid = slider.getComponentID() == "width";
    const auto& theme = audioProcessor.themeManager.getCurrentTheme();

    // Every edge is inset by half a stroke so the full-width outline stays within the slider's
    // bounds.
    const auto left = lineWidths.half;
    const auto top = lineWidths.half;
    const auto innerWidth = juce::jmax (0.0f, (float) slider.getWidth() - 2.0f * lineWidths.half);
    const auto innerHeight = juce::jmax (0.0f, (float) slider.getHeight() - 2.0f * lineWidths.half);
    const auto right = left + innerWidth;
    const auto bottom = top + innerHeight;

    const auto corner = innerWidth / 20.0f;
    const auto fillHeight = drawnFraction (slider.getValue()) * innerHeight;

    const auto scopeWidth = vectorscope.getScopeArea().getWidth();
    // The corners where the arc meets the top and bottom edges scale with the scope's width, so
    // they keep their shape at any window size.
    const auto topCorner = juce::MathConstants<float>::pi * scopeWidth / 50.0f;
    const auto bottomCorner = juce::MathConstants<float>::pi * scopeWidth / 60.0f;
    // The arc's radius is 10% larger than half the scope area's width; for example, a 200-wide
    // area gives a radius of 110.
    const auto radius = scopeWidth * 0.5f * 1.1f;

    // Local coordinates, not screen ones: a host's display scale is a transform on the editor,
    // and screen positions include it.
    const auto scopeOffset = slider.getLocalPoint (&vectorscope, juce::Point<int>());
    // The centre uses half the component's width on both axes, which matches the square bounds the
    // editor gives the scope.
    const auto halfScope = (float) vectorscope.getWidth() * 0.5f;
    const auto cx = (float) scopeOffset.x + halfScope;
    const auto cy = (float) scopeOffset.y + halfScope;

    // Beyond the circle's vertical span the edge runs straight down through the centre, so the
    // path never gets an undefined coordinate.
    const auto arcX = [&] (float y)
    {
        const auto dy = y - cy;
        const auto root = std::sqrt (juce::jmax (0.0f, radius * radius - dy * dy));
        // Mid bars lie left of the centre and take the left root, and side bars take the right
        // one.
        return isMid ? cx - root : cx + root;
    };

    // atan2 of (dx, -dy) measures the angle clockwise from straight up, the convention
    // addCentredArc takes its angles in.
    const auto angleOf = [&] (float x, float y) { return std::atan2 (x - cx, cy - y); };

    // y1 and y2 are where the arc meets the top and bottom corner curves. xT and xB are the
    // circle's x at the very top and bottom, and serve as those curves' control points.
    const auto y1 = top + topCorner;
    const auto y2 = bottom - bottomCorner;
    const auto xT = arcX (top);
    const auto x1 = arcX (y1);
    const auto xB = arcX (bottom);
    const auto x2 = arcX (y2);

    juce::Path path;

    // Each path goes round its outer edges first and comes back along the arc: bottom to top for
    // mid, top to bottom for side. That way the arc continues from the point where the previous
    // curve ended.
    if (isMid)
    {
        path.startNewSubPath (xT - topCorner, top);
        path.lineTo (left + corner, top);
        path.quadraticTo (left, top, left, top + corner);
        path.lineTo (left, bottom - corner);
        path.quadraticTo (left, bottom, left + corner, bottom);
        path.lineTo (xB - bottomCorner, bottom);
        path.quadraticTo (xB, bottom, x2, y2);
        // Passing false keeps the arc joined to the current point instead of starting a new
        // subpath, so closeSubPath later closes one shape.
        path.addCentredArc (cx, cy, radius, radius, 0.0f, angleOf (x2, y2), angleOf (x1, y1), false);
        path.quadraticTo (xT, top, xT - topCorner, top);
    }
    else
    {
        path.startNewSubPath (xB + bottomCorner, bottom);
        path.lineTo (right - corner, bottom);
        path.quadraticTo (right, bottom, right, bottom - corner);
        path.lineTo (right, top + corner);
        path.quadraticTo (right, top, right - corner, top);
        path.lineTo (xT + topCorner, top);
        path.quadraticTo (xT, top, x1, y1);
        path.addCentredArc (cx, cy, radius, radius, 0.0f, angleOf (x1, y1), angleOf (x2, y2), false);
        path.quadraticTo (xB, bottom, xB + bottomCorner, bottom);
    }

    path.closeSubPath();

    {
        // The saved state restores the clip after the fill, so the outline below is stroked in
        // full.
        juce::Graphics::ScopedSaveState state (g);
        g.setColour (theme.accent);
        // The clip starts fillHeight above the bottom. For example, a value of 0.25 with a
        // 400-high inner area leaves only the path's bottom 100 pixels filled.
        g.reduceClipRegion ((int) left, (int) (bottom - fillHeight), (int) innerWidth, (int) innerHeight);
        g.fillPath (path);
    }

    g.setColour (theme.text);
    g.strokePath (path, juce::PathStrokeType (lineWidths.full, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (textLabel == nullptr)
        return;

    // While the slider is hovered or dragged, the label shows the parameter's value text;
    // otherwise it shows its name. The parameter id follows the same "width"-or-not split as the
    // drawing.
    if (slider.isMouseOverOrDragging())
    {
        auto* parameter = audioProcessor.apvts.getParameter (isMid ? "width" : "stereoize");
        textLabel->setText (parameter->getText (parameter->getValue(), 128), juce::dontSendNotification);
    }
    else
    {
        textLabel->setText (isMid ? "Width" : "Stereoize", juce::dontSendNotification);
    }
}
