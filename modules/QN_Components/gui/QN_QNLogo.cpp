/*
 * Lays out and draws the maker's badge. resized splits the component into a logo area and a bottom
 * strip holding the Update link, a separator column and the Bug Report link. It then insets the
 * logo area to get logoBounds, which both the invisible home-page link and the painted mark share.
 * paint reloads and fits both logo paths on every call, strokes the separator, and sets the link
 * text colours. The helpers build URLs without parsing and fit stored path data into a rectangle.
 */
namespace QN
{

namespace QNLogoHelpers
{
// The addresses are kept as written: parsing would re-encode a query the caller composed.
juce::URL unparsed (const juce::String& address)
{
    return juce::URL::createWithoutParsing (address);
}

juce::Path loadFittedPath (const unsigned char* data, size_t numBytes, juce::Rectangle<float> area)
{
    juce::Path path;

    // Without room the mark is left out rather than drawn at its nominal size somewhere else.
    if (area.isEmpty())
        return path;

    path.loadPathFromData (data, numBytes);

    // A path with empty bounds is left untransformed, since scaling it to fit a box has nothing to
    // measure.
    if (! path.getBounds().isEmpty())
        path.applyTransform (path.getTransformToScaleToFit (area, true, juce::Justification::centred));

    return path;
}
} // namespace QNLogoHelpers

//==============================================================================
QNLogo::QNLogo (const juce::String& updateURL)
    : updateLink ("Update", QNLogoHelpers::unparsed (updateURL)),
      bugReportLink ("Bug Report", QNLogoHelpers::unparsed (juce::String (makerSiteAddress) + "/bug-report")),
      websiteLink ({}, QNLogoHelpers::unparsed (makerSiteAddress))
{
    showDebugBounds = false;

    // Added last, the home-page link lies over the mark.
    addAndMakeVisible (updateLink);
    addAndMakeVisible (bugReportLink);
    addAndMakeVisible (websiteLink);
}

QNLogo::~QNLogo() = default;

//==============================================================================
void QNLogo::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    logoArea = getLocalBounds();

    // For example, a height of 120 with bottomDivisor 4.2 gives a strip of 28 rows (28.57
    // truncated).
    const auto stripHeight = pixelsDividedBy ((float) height, bottomDivisor);
    auto strip = logoArea.removeFromBottom (stripHeight);
    const auto stripTop = strip.getY();
    const auto stripRows = strip.getHeight();

    // A width of 300 with leftLinkDivisor 2.55 gives the Update link 117 pixels.
    leftLinkBounds = strip.removeFromLeft (pixelsDividedBy ((float) width, leftLinkDivisor));
    const auto left = leftLinkBounds.getWidth();

    // The separator column is a share of what is left: (300 − 117) / 40 truncates to 4 pixels.
    const auto separatorColumn = strip.removeFromLeft (pixelsDividedBy ((float) (width - left), separatorDivisor));
    // An inset of 28 / 8 = 3 at top and bottom leaves a separator 22 pixels tall.
    const auto inset = pixelsDividedBy ((float) stripRows, separatorInsetDivisor);
    separatorBounds = { (float) separatorColumn.getX(), (float) (stripTop + inset),
                        (float) juce::jmax (0, separatorColumn.getWidth()),
                        (float) juce::jmax (0, stripRows - 2 * inset) };

    // The Bug Report link takes the rest of the strip, 179 pixels in the example.
    rightLinkBounds = strip;

    const auto area = logoArea.toFloat();
    // Margins stay in floats; a 300×92 logo area gives mx ≈ 16.7 and my ≈ 20.4.
    const auto mx = lengthDividedBy (area.getWidth(), logoMarginXDivisor);
    const auto my = lengthDividedBy (area.getHeight(), logoMarginYDivisor);
    logoBounds = { area.getX() + mx, area.getY() + my,
                   juce::jmax (0.0f, area.getWidth() - 2.0f * mx),
                   juce::jmax (0.0f, area.getHeight() - 2.0f * my) };

    // Component bounds are whole pixels, so the link's rectangle is the rounded logoBounds.
    websiteLink.setBounds (juce::roundToInt (logoBounds.getX()), juce::roundToInt (logoBounds.getY()),
                           juce::roundToInt (logoBounds.getWidth()), juce::roundToInt (logoBounds.getHeight()));

    // Both links share one font sized from the strip height; 28 / 1.05 gives about 26.7.
    const auto linkFont = getFontDaysOne (lengthDividedBy ((float) leftLinkBounds.getHeight(), linkFontDivisor));
    updateLink.setFont (linkFont, false, juce::Justification::centred);
    bugReportLink.setFont (linkFont, false, juce::Justification::centred);

    updateLink.setBounds (leftLinkBounds);
    bugReportLink.setBounds (rightLinkBounds);
}

void QNLogo::paint (juce::Graphics& g)
{
    // Both paths share one bounding box, so fitted alike they line up.
    const auto wave = QNLogoHelpers::loadFittedPath (PathDatas::waveOnlyPathData, sizeof (PathDatas::waveOnlyPathData), logoBounds);
    const auto full = QNLogoHelpers::loadFittedPath (PathDatas::fullLogoPathData, sizeof (PathDatas::fullLogoPathData), logoBounds);

    g.setColour (logoColour);
    // The full mark goes first in logoColour and the wave is filled over it in textColour.
    g.fillPath (full);
    g.setColour (textColour);
    g.fillPath (wave);

    const auto centreX = separatorBounds.getX() + separatorBounds.getWidth() * 0.5f;
    juce::Path separator;
    separator.startNewSubPath (centreX, separatorBounds.getY());
    separator.lineTo (centreX, separatorBounds.getBottom());
    // Still in textColour; the stroke is as thick as the separator column and runs along its
    // centre with rounded caps.
    g.strokePath (separator, juce::PathStrokeType (separatorBounds.getWidth(),
                                                   juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));

    // Set on every paint, so a changed textColour reaches the links at the next repaint.
    updateLink.setColour (juce::HyperlinkButton::textColourId, textColour);
    bugReportLink.setColour (juce::HyperlinkButton::textColourId, textColour);

    // Outlines of the three computed areas, for checking the layout.
    if (showDebugBounds)
    {
        g.setColour (juce::Colour (0xff000000));
        g.drawRect (leftLinkBounds, 1);
        g.drawRect (rightLinkBounds, 1);
        g.drawRect (logoBounds, 1.0f);
    }
}

} // namespace QN
