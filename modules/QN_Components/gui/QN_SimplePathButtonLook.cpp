/*
 * Draws buttons and toggle buttons from one path icon; both entry points reduce to drawButton with
 * an on/off state and an icon scale. The state picks index 0 or 1 of the background and icon
 * colours. The boxed style draws a rounded box first and fits the icon inside it. The outlinedIcon
 * style strokes the icon's outline over its fill. The icon path is refitted in place on every
 * paint.
 */
namespace QN
{

namespace PathButtonGeometry
{
juce::Rectangle<float> shrunk (juce::Rectangle<float> r, float inset)
{
    // Each side moves in by inset, and width and height stop at zero.
    return { r.getX() + inset, r.getY() + inset,
             juce::jmax (0.0f, r.getWidth() - 2.0f * inset),
             juce::jmax (0.0f, r.getHeight() - 2.0f * inset) };
}

bool hasArea (juce::Rectangle<float> r)
{
    return r.isFinite() && r.getWidth() > 0.0f && r.getHeight() > 0.0f;
}
} // namespace PathButtonGeometry

SimplePathButtonLook::SimplePathButtonLook() = default;
SimplePathButtonLook::~SimplePathButtonLook() = default;

//==============================================================================
void SimplePathButtonLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool, bool shouldDrawButtonAsDown)
{
    // A plain button scales its icon by pressedScale while held down.
    drawButton (g, button.getLocalBounds().toFloat(), shouldDrawButtonAsDown, pressedScale);
}

void SimplePathButtonLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // A toggle uses its toggle state and a scale of 1, so its icon never shrinks when on.
    drawButton (g, button.getLocalBounds().toFloat(), button.getToggleState(), 1.0f);
}

void SimplePathButtonLook::drawButton (juce::Graphics& g, juce::Rectangle<float> area, bool state, float scale)
{
    using namespace PathButtonGeometry;
    const auto i = state ? 1u : 0u;

    if (style == boxed)
    {
        // With a height of 40 and outlineDivisor 10, the stroke is 4 and the box is inset by 2 so
        // the stroke stays inside.
        const auto thickness = lengthDividedBy (area.getHeight(), outlineDivisor);
        const auto corner = lengthDividedBy (area.getHeight(), cornerDivisor);
        const auto box = shrunk (area, thickness / 2.0f);

        g.setColour (backgroundColour[i]);
        g.fillRoundedRectangle (box, corner);
        g.setColour (outlineColour);
        g.drawRoundedRectangle (box, corner, thickness);
        area = box;
    }

    const auto strokeWidth = lengthDividedBy (area.getHeight(), iconStrokeDivisor);

    if (style == outlinedIcon)
        area = shrunk (area, strokeWidth / 2.0f);

    g.setColour (iconColour[i]);

    // Only the on state applies scale; for example scale 0.9 with iconScale 0.8 fills 72% of the
    // area.
    const auto s = (state ? scale : 1.0f) * iconScale;
    const auto target = juce::Rectangle<float> (area.getWidth() * s, area.getHeight() * s).withCentre (area.getCentre());

    // Refitting in place keeps painting free of allocation; an empty target or icon leaves it as it is.
    if (hasArea (target) && hasArea (icon.getBounds()))
        icon.applyTransform (icon.getTransformToScaleToFit (target, true, juce::Justification::centred));

    g.fillPath (icon);

    if (style == outlinedIcon)
    {
        // The stroke goes over the fill, on the path just refitted.
        g.setColour (outlineColour);
        g.strokePath (icon, juce::PathStrokeType (strokeWidth, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }
}

} // namespace QN
