#pragma once

#include <gtest/gtest.h>

#include "LineWidths.h"
#include "PluginProcessor.h"

namespace meter_test
{
using Pair = QELMAudioProcessor::VectorscopeDataType;

// Pure colours, so that a pixel tells at once whether a dot or bar (accent) or a line (text) covers it.
const juce::Colour accent { 0xffff0000 };
const juce::Colour text { 0xff0000ff };

/** A processor whose current theme is the custom one with the two pure colours above, and the
    stroke widths that an editor would hand to the components under test.
*/
class MeterFixture : public testing::Test
{
protected:
    MeterFixture()
    {
        auto& custom = processor.themeManager.themes.back();
        custom.background = juce::Colour (0xff000000);
        custom.text = text;
        custom.dimmed = juce::Colour (0xff00ff00);
        custom.accent = accent;
        processor.themeManager.currentTheme = (int) processor.themeManager.themes.size() - 1;
    }

    QELMAudioProcessor processor;
    LineWidths lineWidths;
};

//==============================================================================
inline void enqueue (SpscQueue<Pair>& queue, Pair pair, int count = 1)
{
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE (queue.tryEnqueue (pair));
}

inline int drainAndCount (SpscQueue<Pair>& queue)
{
    Pair pair;
    int count = 0;

    while (queue.tryDequeue (pair))
        ++count;

    return count;
}

/** Paints the component on a transparent image, magnified so that small shapes cover whole pixels. */
inline juce::Image render (juce::Component& component, int scale = 1)
{
    juce::Image image (juce::Image::ARGB, component.getWidth() * scale, component.getHeight() * scale, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    component.paintEntireComponent (g, true);
    return image;
}

/** Paints into a 1 × 1 image: runs the whole paint, draining included, without rasterising much. */
inline void paintOnce (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
}

inline bool isAccent (juce::Colour c)
{
    return c.getAlpha() > 0x60 && c.getRed() > 0x80 && c.getBlue() < 0x40 && c.getGreen() < 0x40;
}

inline bool isText (juce::Colour c)
{
    return c.getAlpha() > 0x60 && c.getBlue() > 0x80 && c.getRed() < 0x40 && c.getGreen() < 0x40;
}

/** Every pixel of the image (in image coordinates) that shows the accent colour. */
inline std::vector<juce::Point<int>> accentPixels (const juce::Image& image)
{
    std::vector<juce::Point<int>> result;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (isAccent (image.getPixelAt (x, y)))
                result.push_back ({ x, y });

    return result;
}

/** Expects every accent pixel on the diagonal through `centre` (dx = sign × dy, within 4 pixels),
    with dots reaching more than 100 pixels above and below it.
*/
inline void expectDotsOnDiagonal (const juce::Image& image, juce::Point<float> centre, float sign)
{
    int above = 0, below = 0;

    for (const auto& p : accentPixels (image))
    {
        const auto dx = (float) p.x - centre.x;
        const auto dy = (float) p.y - centre.y;

        EXPECT_NEAR (dx, sign * dy, 4.0f) << p.x << ", " << p.y;
        above += dy < -100.0f ? 1 : 0;
        below += dy > 100.0f ? 1 : 0;
    }

    EXPECT_GT (above, 0);
    EXPECT_GT (below, 0);
}

inline int countPixels (const juce::Image& image, bool (*matches) (juce::Colour))
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (matches (image.getPixelAt (x, y)))
                ++count;

    return count;
}

inline juce::Rectangle<int> boundsOf (const std::vector<juce::Point<int>>& pixels)
{
    if (pixels.empty())
        return {};

    auto area = juce::Rectangle<int> (pixels.front(), pixels.front() + juce::Point<int> (1, 1));

    for (const auto& p : pixels)
        area = area.getUnion ({ p.x, p.y, 1, 1 });

    return area;
}
} // namespace meter_test

namespace meter_test
{
/** Drains 100,000 pairs over twelve paints: the twelfth paint stops where the running count
    reaches 100,000 and leaves the rest for the next one.
*/
template <typename Meter>
void checkDrainBound (Meter& meter, SpscQueue<Pair>& queue, Pair pair)
{
    constexpr int batch = 9000;

    for (int i = 1; i <= 11; ++i)
    {
        enqueue (queue, pair, batch);
        paintOnce (meter);
        ASSERT_EQ (meter.getDrainCounter(), i * batch);
    }

    enqueue (queue, pair, batch);
    paintOnce (meter);
    EXPECT_EQ (meter.getDrainCounter(), 0);

    // 1,000 pairs were taken; the other 8,000 wait for the next paint, which takes them all.
    enqueue (queue, pair, 1);
    paintOnce (meter);
    EXPECT_EQ (meter.getDrainCounter(), 8001);
    EXPECT_EQ (drainAndCount (queue), 0);
}
} // namespace meter_test
