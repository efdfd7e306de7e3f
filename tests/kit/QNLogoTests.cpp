/*
 * Tests how the logo component splits its bounds into a mark area above a strip that holds two
 * links and a separator bar, and how it paints and links them. Each test builds a logo from the
 * version-check address, sets its public divisor or colour fields, then calls setBounds, which
 * lays out the areas and child links from those fields. Later checks read the resulting
 * rectangles, child bounds and painted pixels.
 */
#include <gtest/gtest.h>

#include <QN_Components/QN_Components.h>

namespace
{
// The update link is built with this address, and the links test expects it back unchanged.
const juce::String versionCheckAddress =
    juce::String (QN::makerSiteAddress) + "/plugin-version-check/?product-tag=Plugin-QELM&product-version=1.0.1";

// One expected layout of a 420 by 126 logo for each pair of divisors.
struct LogoLayout
{
    float leftLinkDivisor, separatorInsetDivisor;
    juce::Rectangle<int> leftLink, rightLink;
    juce::Rectangle<float> separator;
};

TEST (QNLogo, LaysOutTheMarkAndTheLinkStrip)
{
    // Worked numbers: the strip is 126 - 96 = 30 high, and 420 / 2.55 = 164.7 gives a left link
    // 164 wide. The 6-wide separator follows it, and the right link takes the remaining 250. An
    // inset of 30 / 8 = 3.75 appears as 3, giving y 99 and height 24. With 2.5 and 6.5 the left
    // link is 168 wide, and 30 / 6.5 = 4.6 appears as 4, giving 100 and 22.
    const LogoLayout layouts[] = {
        { 2.55f, 8.0f, { 0, 96, 164, 30 }, { 170, 96, 250, 30 }, { 164.0f, 99.0f, 6.0f, 24.0f } },
        { 2.5f, 6.5f, { 0, 96, 168, 30 }, { 174, 96, 246, 30 }, { 168.0f, 100.0f, 6.0f, 22.0f } },
    };

    for (const auto& expected : layouts)
    {
        SCOPED_TRACE (expected.leftLinkDivisor);
        QN::QNLogo logo (versionCheckAddress);
        logo.leftLinkDivisor = expected.leftLinkDivisor;
        logo.separatorInsetDivisor = expected.separatorInsetDivisor;
        logo.setBounds (0, 0, 420, 126);

        EXPECT_EQ (logo.logoArea, juce::Rectangle<int> (0, 0, 420, 96));
        EXPECT_EQ (logo.leftLinkBounds, expected.leftLink);
        EXPECT_EQ (logo.rightLinkBounds, expected.rightLink);
        EXPECT_EQ (logo.separatorBounds, expected.separator);
        // The link buttons take the same rectangles that were computed for the strip.
        EXPECT_EQ (logo.updateLink.getBounds(), expected.leftLink);
        EXPECT_EQ (logo.bugReportLink.getBounds(), expected.rightLink);

        // The mark's margins are width / 18 and area height / 4.5 on each side, 23.33 and 21.33,
        // which leaves 373.33 by 53.33. The website link covers that area with its bounds
        // truncated to whole pixels.
        EXPECT_FLOAT_EQ (logo.logoBounds.getX(), 420.0f / 18.0f);
        EXPECT_FLOAT_EQ (logo.logoBounds.getY(), 96.0f / 4.5f);
        EXPECT_FLOAT_EQ (logo.logoBounds.getWidth(), 420.0f - 2.0f * 420.0f / 18.0f);
        EXPECT_FLOAT_EQ (logo.logoBounds.getHeight(), 96.0f - 2.0f * 96.0f / 4.5f);
        EXPECT_EQ (logo.websiteLink.getBounds(), juce::Rectangle<int> (23, 21, 373, 53));

        EXPECT_EQ (logo.updateLink.getJustificationType(), juce::Justification::centred);
    }
}

TEST (QNLogo, AZeroHeightLogoHasNoHeightAnywhereAndPaintsNothing)
{
    QN::QNLogo logo (versionCheckAddress);
    logo.setBounds (0, 0, 420, 0);

    // A zero height must leave every part at zero height, not negative.
    EXPECT_EQ (logo.logoArea.getHeight(), 0);
    EXPECT_EQ (logo.leftLinkBounds.getHeight(), 0);
    EXPECT_EQ (logo.rightLinkBounds.getHeight(), 0);
    EXPECT_EQ (logo.separatorBounds.getHeight(), 0.0f);
    EXPECT_EQ (logo.logoBounds.getHeight(), 0.0f);
    EXPECT_EQ (logo.websiteLink.getHeight(), 0);

    // Painted into a picture larger than itself and without a clip to its bounds, so that
    // anything paint draws would show.
    juce::Image image (juce::Image::ARGB, 420, 126, true);
    {
        // The inner scope ends the Graphics before the pixels are read.
        juce::Graphics g (image);
        logo.paintEntireComponent (g, true);
    }

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST (QNLogo, PaintsTheMarkTheBarAndTheLinkColours)
{
    QN::QNLogo logo (versionCheckAddress);
    logo.textColour = juce::Colour (0xff10e020);
    logo.logoColour = juce::Colour (0xffe01020);
    logo.setBounds (0, 0, 420, 126);

    const auto image = logo.createComponentSnapshot (logo.getLocalBounds());

    int markPixels = 0, wavePixels = 0, strayPixels = 0;

    // Only the mark area's 96 rows are scanned. An opaque pixel outside the mark bounds, grown by
    // one pixel for anti-aliased edges, counts as stray; exact colour matches count as mark or
    // wave.
    for (int y = 0; y < 96; ++y)
    {
        for (int x = 0; x < 420; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            const auto inMark = logo.logoBounds.expanded (1.0f).contains ((float) x, (float) y);

            if (pixel.getAlpha() != 0 && ! inMark)
                ++strayPixels;
            else if (pixel == logo.logoColour)
                ++markPixels;
            else if (pixel == logo.textColour)
                ++wavePixels;
        }
    }

    EXPECT_GT (markPixels, 100);
    EXPECT_GT (wavePixels, 100);
    EXPECT_EQ (strayPixels, 0) << "the mark stays inside its area";

    // The bar runs down the middle of its column, with round ends reaching past it.
    EXPECT_EQ (image.getPixelAt (167, 111), logo.textColour);
    // Row 98 is above where the bar's straight part begins, so a text-coloured pixel there comes
    // from a round end; column 160 beside the bar stays clear.
    EXPECT_EQ (image.getPixelAt (167, 98), logo.textColour);
    EXPECT_EQ (image.getPixelAt (160, 111).getAlpha(), 0);

    EXPECT_EQ (logo.updateLink.findColour (juce::HyperlinkButton::textColourId), logo.textColour);
    EXPECT_EQ (logo.bugReportLink.findColour (juce::HyperlinkButton::textColourId), logo.textColour);
}

// The addresses the links hold; nothing here clicks them, so no browser is started.
TEST (QNLogo, LinksHoldTheirAddresses)
{
    // The bug report and website links below are built from this address.
    EXPECT_STREQ (QN::makerSiteAddress, "https://quarnel.com");

    // The second address holds a space, a plus and a percent escape; getURL must give it back
    // exactly as passed, neither escaped nor decoded.
    for (const auto& address : { versionCheckAddress, juce::String ("https://example.invalid/a b?x=1+2&y=%41") })
    {
        QN::QNLogo logo (address);

        EXPECT_EQ (logo.updateLink.getURL().toString (true), address);
        EXPECT_EQ (logo.bugReportLink.getURL().toString (true), "https://quarnel.com/bug-report");
        EXPECT_EQ (logo.websiteLink.getURL().toString (true), "https://quarnel.com");

        EXPECT_EQ (logo.updateLink.getButtonText(), "Update");
        EXPECT_EQ (logo.bugReportLink.getButtonText(), "Bug Report");
        EXPECT_TRUE (logo.websiteLink.getButtonText().isEmpty());
    }

    QN::QNLogo logo (versionCheckAddress);
    // The children come in this order, and the website link has no text but stays visible over the
    // mark.
    ASSERT_EQ (logo.getNumChildComponents(), 3);
    EXPECT_EQ (logo.getChildComponent (0), &logo.updateLink);
    EXPECT_EQ (logo.getChildComponent (1), &logo.bugReportLink);
    EXPECT_EQ (logo.getChildComponent (2), &logo.websiteLink);
    EXPECT_TRUE (logo.websiteLink.isVisible());
    EXPECT_FALSE (logo.showDebugBounds);
}

TEST (QNLogo, DivisorsOutOfRangeGiveFiniteMarginsAndFonts)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    auto height = 126;

    for (const auto divisor : { 0.0f, -3.0f, 1.0e-30f, nan })
    {
        SCOPED_TRACE (divisor);
        QN::QNLogo logo (versionCheckAddress);
        logo.logoMarginXDivisor = logo.logoMarginYDivisor = logo.linkFontDivisor = divisor;
        logo.setBounds (0, 0, 420, ++height);

        // isFinite rejects both NaN and infinite coordinates.
        EXPECT_TRUE (logo.logoBounds.isFinite());

        // No margins at all for a divisor that is not a positive number; a tiny one's huge
        // margins leave no room for the mark.
        if (divisor > 0.0f)
            EXPECT_TRUE (logo.logoBounds.isEmpty());
        else
            EXPECT_EQ (logo.logoBounds, logo.logoArea.toFloat());

        // Painting must still yield an image whatever the divisors were.
        EXPECT_FALSE (logo.createComponentSnapshot (logo.getLocalBounds()).isNull());
    }
}

} // namespace
