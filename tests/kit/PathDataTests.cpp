/*
 * Checks the icon outlines stored in QN::PathDatas as serialised juce::Path data. The
 * parameterised test runs over the icons table and checks each array's byte layout, its
 * proportions against a nominal size, and that writing the loaded path back gives the same bytes.
 * Further tests compare arrays and pin exact bounds. The shape tests render an outline with
 * Rendered and probe single points, given in the path's own units, for ink.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"

namespace
{
struct IconData
{
    // Becomes the test instance's name and labels failure messages.
    const char* name;
    const unsigned char* data;
    // The whole array's length, trailing bytes included, because the write-back check compares
    // against it.
    size_t size;
    float nominalWidth, nominalHeight;
};

// sizeof gives the data length here only because each name is an array, not a pointer; #name turns
// the name into the label.
#define QELM_ICON(name, w, h) IconData { #name, QN::PathDatas::name, sizeof (QN::PathDatas::name), w, h }

const IconData icons[] = {
    QELM_ICON (settingsButton, 24.3f, 24.2f),
    QELM_ICON (settingsButtonPathData, 24.3f, 24.2f),
    QELM_ICON (bypassPathData, 30.8f, 31.3f),
    QELM_ICON (arrows, 11.8f, 12.5f),
    QELM_ICON (menuArrowPathData, 5.2f, 8.7f),
    QELM_ICON (fullLogoPathData, 125.6f, 34.5f),
    QELM_ICON (waveOnlyPathData, 125.6f, 34.5f),
};

#undef QELM_ICON

// Taking the array by reference lets size be deduced, so the whole array is loaded.
template <size_t size>
juce::Path load (const unsigned char (&data)[size])
{
    juce::Path path;
    path.loadPathFromData (data, size);
    return path;
}

/** The path filled in black, scaled so that one of its own units spans pixelsPerUnit pixels,
    with its box's top-left corner at the image's origin. */
struct Rendered
{
    // The image is the path's box times the scale, rounded up: the arrows' 11.8 by 12.5 units at
    // 20 give 236 by 250 pixels. The transform moves the box's corner to the origin before it
    // scales, so the offset is not stretched as well.
    Rendered (const juce::Path& path, float pixelsPerUnit)
        : bounds (path.getBounds()), scale (pixelsPerUnit),
          image (juce::Image::ARGB, (int) std::ceil (bounds.getWidth() * scale), (int) std::ceil (bounds.getHeight() * scale), true)
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        g.fillPath (path, juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()).scaled (scale));
    }

    /** Whether the shape covers the point (x, y), given in the path's own units. */
    bool inked (float x, float y) const
    {
        // Uses the same translation and scale as the fill, truncated to a pixel. Alpha above 128
        // means the shape covers more than half of that pixel, so antialiased edges count by their
        // coverage.
        return image.getPixelAt ((int) ((x - bounds.getX()) * scale), (int) ((y - bounds.getY()) * scale)).getAlpha() > 128;
    }

    // Declared before image because the initialiser list builds image from bounds and scale;
    // reordering these members would size the image from uninitialised values.
    juce::Rectangle<float> bounds;
    float scale;
    juce::Image image;
};

class IconDataTest : public testing::TestWithParam<IconData> {};
} // namespace

TEST_P (IconDataTest, LoadsAsNonZeroPathWithTheNominalProportions)
{
    const auto& icon = GetParam();

    // More than four bytes, so the indexes below stay inside the array.
    ASSERT_GT (icon.size, 4u);
    // The first byte is the one that selects non-zero winding, which the check after loading
    // expects. The array must end with the end marker 'e' and two zero bytes.
    EXPECT_EQ (icon.data[0], 'n');
    EXPECT_EQ (icon.data[icon.size - 3], 'e');
    EXPECT_EQ (icon.data[icon.size - 2], 0);
    EXPECT_EQ (icon.data[icon.size - 1], 0);

    juce::Path path;
    path.loadPathFromData (icon.data, icon.size);

    EXPECT_FALSE (path.isEmpty());
    EXPECT_TRUE (path.isUsingNonZeroWinding());

    const auto bounds = path.getBounds();
    ASSERT_GT (bounds.getHeight(), 0.0f);
    // The loaded box's width over height must be within 3 percent of the nominal ratio; for the
    // menu arrow that ratio is 5.2 / 8.7, about 0.598.
    const auto ratio = bounds.getWidth() / bounds.getHeight();
    const auto nominal = icon.nominalWidth / icon.nominalHeight;
    EXPECT_NEAR (ratio / nominal, 1.0f, 0.03f) << icon.name << ": " << bounds.getWidth() << " by " << bounds.getHeight();

    // Written back, the path gives the same bytes: the array holds nothing the reader skips
    // or misreads before the end marker.
    juce::MemoryOutputStream out;
    path.writePathToStream (out);
    // The writer adds no trailing zeros, so these two match the arrays' layout.
    out.writeByte (0);
    out.writeByte (0);
    ASSERT_EQ (out.getDataSize(), icon.size) << icon.name;
    EXPECT_EQ (std::memcmp (out.getData(), icon.data, icon.size), 0) << icon.name;
}

INSTANTIATE_TEST_SUITE_P (AllIcons, IconDataTest, testing::ValuesIn (icons),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (IconData, TheTwoGearArraysAreIdentical)
{
    ASSERT_EQ (sizeof (QN::PathDatas::settingsButton), sizeof (QN::PathDatas::settingsButtonPathData));
    EXPECT_EQ (std::memcmp (QN::PathDatas::settingsButton, QN::PathDatas::settingsButtonPathData,
                            sizeof (QN::PathDatas::settingsButton)), 0);
}

TEST (IconData, BothLogoPathsShareOneBox)
{
    // Both logos must have the same box, because the wave comparison below relies on it to lay the
    // two renders pixel over pixel.
    EXPECT_EQ (load (QN::PathDatas::fullLogoPathData).getBounds(), load (QN::PathDatas::waveOnlyPathData).getBounds());
}

TEST (IconData, DropDownArrowsUseTheirGivenOutlines)
{
    const auto expectBounds = [] (const juce::Path& path, float x, float y, float w, float h)
    {
        const auto b = path.getBounds();
        EXPECT_NEAR (b.getX(), x, 1.0e-5f);
        EXPECT_NEAR (b.getY(), y, 1.0e-5f);
        EXPECT_NEAR (b.getWidth(), w, 1.0e-5f);
        EXPECT_NEAR (b.getHeight(), h, 1.0e-5f);
    };

    const auto arrows = load (QN::PathDatas::arrows);
    // The arrows' box starts at x = -0.3, so its right edge is at 11.5; the byte counts pin both
    // arrays to these outlines.
    expectBounds (arrows, -0.3f, 0.0f, 11.8f, 12.5f);
    EXPECT_EQ (sizeof (QN::PathDatas::arrows), 228u);

    const auto menuArrow = load (QN::PathDatas::menuArrowPathData);
    expectBounds (menuArrow, 0.0f, -0.2f, 5.2f, 8.7f);
    EXPECT_EQ (sizeof (QN::PathDatas::menuArrowPathData), 116u);

    juce::Path::Iterator it (menuArrow);
    ASSERT_TRUE (it.next());
    // The menu arrow's outline begins with a move to (0, 7.6).
    EXPECT_EQ (it.elementType, juce::Path::Iterator::startNewSubPath);
    EXPECT_FLOAT_EQ (it.x1, 0.0f);
    EXPECT_FLOAT_EQ (it.y1, 7.6f);
}

//==============================================================================
TEST (IconShapes, GearHasEightTeethAroundAnEmptyHole)
{
    // Ten pixels per unit; the radius is half the box's height, measured from its centre.
    const Rendered gear (load (QN::PathDatas::settingsButton), 10.0f);
    const auto centre = gear.bounds.getCentre();
    const auto radius = gear.bounds.getHeight() * 0.5f;

    // Gives a point in polar form around the centre; since y grows downwards, degrees run
    // clockwise on screen.
    const auto at = [&] (float fractionOfRadius, float degrees)
    {
        const auto a = juce::degreesToRadians (degrees);
        return gear.inked (centre.x + std::cos (a) * radius * fractionOfRadius,
                           centre.y + std::sin (a) * radius * fractionOfRadius);
    };

    EXPECT_FALSE (at (0.0f, 0.0f)) << "the hole is empty";
    EXPECT_FALSE (at (0.2f, 135.0f));

    // Eight teeth 45 degrees apart: a tooth at each multiple of 45 at 93 percent of the radius, a
    // gap halfway between, and solid body at 55 percent in the gap's direction.
    for (int tooth = 0; tooth < 8; ++tooth)
    {
        const auto angle = (float) tooth * 45.0f;
        EXPECT_TRUE (at (0.55f, angle + 22.5f)) << "body between hole and teeth";
        EXPECT_TRUE (at (0.93f, angle)) << "tooth " << tooth;
        EXPECT_FALSE (at (0.93f, angle + 22.5f)) << "gap after tooth " << tooth;
    }
}

TEST (IconShapes, PowerRingIsOpenAtTheTopWithABarInTheGap)
{
    const Rendered power (load (QN::PathDatas::bypassPathData), 10.0f);
    const auto& b = power.bounds;
    const auto ringRadius = b.getWidth() * 0.5f;
    // The ring's centre is taken one radius up from the bottom edge rather than at the box's
    // centre, so it stays right although the box is taller than it is wide (30.8 by 31.3 units
    // nominally).
    const auto centre = juce::Point<float> (b.getCentreX(), b.getBottom() - ringRadius);
    // Nine tenths of the radius lies within the ring's stroke.
    const auto middleOfRing = ringRadius * 0.9f;

    // The angle is measured clockwise from the top: sin gives x and minus cos gives y, because y
    // grows downwards.
    const auto onRing = [&] (float degreesFromTop)
    {
        const auto a = juce::degreesToRadians (degreesFromTop);
        return power.inked (centre.x + std::sin (a) * middleOfRing, centre.y - std::cos (a) * middleOfRing);
    };

    for (auto angle : { 60.0f, 90.0f, 135.0f, 180.0f, 225.0f, 270.0f, 300.0f })
        EXPECT_TRUE (onRing (angle)) << angle;

    // Points 15 and 25 degrees either side of the top fall in the gap; the ring is whole again by
    // 60.
    for (auto angle : { 15.0f, 25.0f, -15.0f, -25.0f })
        EXPECT_FALSE (onRing (angle)) << "gap at " << angle;

    EXPECT_TRUE (power.inked (centre.x, b.getY() + 0.5f)) << "bar reaches the top";
    EXPECT_TRUE (power.inked (centre.x, centre.y - ringRadius * 0.5f)) << "bar";
    EXPECT_FALSE (power.inked (centre.x, centre.y + ringRadius * 0.4f)) << "inside the ring below the bar";
    EXPECT_FALSE (power.inked (centre.x - ringRadius * 0.4f, centre.y)) << "inside the ring beside the bar";
}

TEST (IconShapes, DropDownArrowsPointUpAboveDown)
{
    const Rendered arrows (load (QN::PathDatas::arrows), 20.0f);
    // The middle of the box: -0.3 + 11.8 / 2 = 5.6.
    const auto mid = 5.6f;

    // Upper triangle: narrow at its top, wide at its base.
    EXPECT_TRUE (arrows.inked (mid, 1.0f));
    // x = 1.5 and 9.7 lie near the box's sides, so they are empty near an apex and inked along a
    // base.
    EXPECT_FALSE (arrows.inked (1.5f, 1.0f));
    EXPECT_FALSE (arrows.inked (9.7f, 1.0f));
    EXPECT_TRUE (arrows.inked (1.5f, 4.7f));
    EXPECT_TRUE (arrows.inked (9.7f, 4.7f));

    EXPECT_FALSE (arrows.inked (mid, 6.25f)) << "gap between the two";

    // Lower triangle: wide at its top, narrow at its bottom.
    EXPECT_TRUE (arrows.inked (1.5f, 7.8f));
    EXPECT_TRUE (arrows.inked (9.7f, 7.8f));
    EXPECT_TRUE (arrows.inked (mid, 11.5f));
    EXPECT_FALSE (arrows.inked (1.5f, 11.5f));
    EXPECT_FALSE (arrows.inked (9.7f, 11.5f));
}

TEST (IconShapes, MenuArrowPointsRight)
{
    const Rendered arrow (load (QN::PathDatas::menuArrowPathData), 20.0f);

    // The left column is inked at top and bottom and the right column only at mid-height, which
    // makes a triangle pointing right.
    EXPECT_TRUE (arrow.inked (0.4f, 1.2f));
    EXPECT_TRUE (arrow.inked (0.4f, 7.2f));
    EXPECT_TRUE (arrow.inked (4.6f, 4.1f)) << "tip on the right";
    EXPECT_FALSE (arrow.inked (4.6f, 1.2f));
    EXPECT_FALSE (arrow.inked (4.6f, 7.2f));
}

TEST (IconShapes, WaveIsPartOfTheFullLogo)
{
    // Same scale and same box, so the two images have the same size and pixel (x, y) is the same
    // point in both.
    const Rendered full (load (QN::PathDatas::fullLogoPathData), 8.0f);
    const Rendered wave (load (QN::PathDatas::waveOnlyPathData), 8.0f);
    ASSERT_EQ (full.image.getBounds(), wave.image.getBounds());

    int waveOutsideFull = 0, fullOnly = 0, waveTotal = 0;

    for (int y = 0; y < full.image.getHeight(); ++y)
    {
        for (int x = 0; x < full.image.getWidth(); ++x)
        {
            // The stricter threshold of 200 leaves out partly covered edge pixels, where the two
            // renders could differ slightly.
            const auto inFull = full.image.getPixelAt (x, y).getAlpha() > 200;
            const auto inWave = wave.image.getPixelAt (x, y).getAlpha() > 200;
            waveTotal += inWave ? 1 : 0;
            waveOutsideFull += (inWave && ! inFull) ? 1 : 0;
            fullOnly += (inFull && ! inWave) ? 1 : 0;
        }
    }

    EXPECT_EQ (waveOutsideFull, 0);
    EXPECT_GT (waveTotal, 0);
    // The full mark's own ink must exceed a quarter of the wave's ink.
    EXPECT_GT (fullOnly, waveTotal / 4) << "the full mark adds shapes of its own";

    // The wave runs from one side of the box to the other.
    const auto columnHasInk = [&wave] (int x)
    {
        for (int y = 0; y < wave.image.getHeight(); ++y)
            if (wave.image.getPixelAt (x, y).getAlpha() > 128)
                return true;
        return false;
    };

    EXPECT_TRUE (columnHasInk (1));
    EXPECT_TRUE (columnHasInk (wave.image.getWidth() - 2));
}
