#pragma once

#include "MeterTestSupport.h"
#include "kit/KitTestWindow.h"

namespace panel_test
{
/** The image pixel under a point given in component coordinates, for an image drawn `scale` times larger. */
inline juce::Colour pixelAt (const juce::Image& image, float x, float y, int scale)
{
    return image.getPixelAt ((int) (x * (float) scale), (int) (y * (float) scale));
}

/** Every image pixel that the test picks, as a bounding box in component coordinates. */
inline juce::Rectangle<float> boundsWhere (const juce::Image& image, bool (*matches) (juce::Colour), int scale,
                                           juce::Rectangle<int> imageRegion = {})
{
    if (imageRegion.isEmpty())
        imageRegion = image.getBounds();

    std::vector<juce::Point<int>> pixels;

    for (int y = imageRegion.getY(); y < imageRegion.getBottom(); ++y)
        for (int x = imageRegion.getX(); x < imageRegion.getRight(); ++x)
            if (matches (image.getPixelAt (x, y)))
                pixels.push_back ({ x, y });

    return meter_test::boundsOf (pixels).toFloat() / (float) scale;
}

inline bool isAnything (juce::Colour c)
{
    return c.getAlpha() != 0;
}

/** Sends mouse input through a real window, so that the framework knows which component is
    under the mouse and which one is being dragged, exactly as with a user's pointer.
*/
class MouseDriver
{
public:
    explicit MouseDriver (juce::Component& windowToUse) : window (windowToUse) {}

    ~MouseDriver()
    {
        if (buttonDown)
            release();

        moveTo ({ -100, -100 });
    }

    void moveTo (juce::Point<int> positionInWindow) { send (positionInWindow, {}); }

    void press (juce::Point<int> positionInWindow)
    {
        moveTo (positionInWindow);
        buttonDown = true;
        send (positionInWindow, juce::ModifierKeys::leftButtonModifier);
    }

    void dragTo (juce::Point<int> positionInWindow) { send (positionInWindow, juce::ModifierKeys::leftButtonModifier); }

    void release()
    {
        buttonDown = false;
        send (last, {});
    }

    void click (juce::Point<int> positionInWindow)
    {
        press (positionInWindow);
        release();
    }

private:
    void send (juce::Point<int> position, juce::ModifierKeys mods)
    {
        last = position;
        time += 1000; // far apart, so that no two clicks make a double click

        if (auto* peer = window.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& window;
    juce::Point<int> last;
    bool buttonDown = false;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace panel_test
