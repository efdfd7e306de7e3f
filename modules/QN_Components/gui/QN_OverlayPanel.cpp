/*
 * Lays out and draws the shared overlay. resized insets contentArea by a fraction of the
 * component's size on each side and uses it as panelBounds. paint covers the whole component with
 * a translucent veil and draws the rounded panel there. mouseDown hides the overlay on a press
 * outside the panel.
 */
namespace QN
{

OverlayPanel::OverlayPanel (float widthDivisorToUse, float heightDivisorToUse)
    : widthDivisor (widthDivisorToUse),
      heightDivisor (heightDivisorToUse)
{
}

OverlayPanel::~OverlayPanel() = default;

//==============================================================================
void OverlayPanel::mouseDown (const juce::MouseEvent& e)
{
    if (panelBounds.toFloat().contains (e.position))
        return;

    setVisible (false);
    setInterceptsMouseClicks (false, false);
}

void OverlayPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xbf292929));

    const auto panel = panelBounds.toFloat();
    g.setColour (fillColour);
    g.fillRoundedRectangle (panel, cornerSize);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (panel, cornerSize, outlineThickness);
}

void OverlayPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // For example, a width of 800 with widthDivisor 8 gives dx 100, a centred panel 600 wide.
    const auto dx = pixelsDividedBy ((float) w, widthDivisor);
    const auto dy = pixelsDividedBy ((float) h, heightDivisor);

    contentArea = { dx, dy, juce::jmax (0, w - 2 * dx), juce::jmax (0, h - 2 * dy) };
    panelBounds = contentArea;
}

} // namespace QN
