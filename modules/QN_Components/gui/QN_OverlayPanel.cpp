namespace QN
{

namespace
{
// The inset size / divisor, truncated toward zero. A zero divisor gives an infinite inset, which
// leaves no panel at all rather than an undefined conversion.
int overlayInset (int size, float divisor)
{
    const auto inset = (float) size / divisor;

    if (std::isnan (inset))
        return 0;

    constexpr auto limit = 1.0e8f;
    return (int) juce::jlimit (-limit, limit, inset);
}
} // namespace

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
    const auto dx = overlayInset (w, widthDivisor);
    const auto dy = overlayInset (h, heightDivisor);

    contentArea = { dx, dy, juce::jmax (0, w - 2 * dx), juce::jmax (0, h - 2 * dy) };
    panelBounds = contentArea;
}

} // namespace QN
