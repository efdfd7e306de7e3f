#pragma once

#include <gtest/gtest.h>

#include "MeterTestSupport.h"
#include "PluginProcessor.h"
#include "common/Presses.h"
#include "kit/KitTestWindow.h"

namespace panel_test
{
using namespace QelmTests::Presses;

/** Preferences files in a fresh folder of their own, removed afterwards; the real user file is
    never opened. Each open() gives a new store on the same files, so a second store sees only
    what the first one has saved.
*/
class TemporaryPreferences
{
public:
    TemporaryPreferences() { folder.createDirectory(); }
    ~TemporaryPreferences() { folder.deleteRecursively(); }

    std::unique_ptr<QN::PreferencesManager> open() const
    {
        const auto pathOf = [this] (const char* name) { return folder.getChildFile (name).getFullPathName().toStdString(); };
        return std::make_unique<QN::PreferencesManager> (QN::PreferencesManager::Files { pathOf ("user.preferences"),
                                                                                         pathOf ("all-users.preferences") });
    }

    /** The saved text under key, or "<missing>", once the store that writes it has saved. */
    juce::String savedValue (const juce::String& key, QN::PreferencesManager& writtenBy) const
    {
        // The store's writer saves soon after a change; a slow machine may take long for it.
        (void) writtenBy.saveIfNeeded (30000);
        auto store = open();
        return store->getUserSettings()->getValue (key, "<missing>");
    }

    // Test processes run side by side, so the name must be unique among them too.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("qelm-panel-prefs-" + juce::Uuid().toString());
};

/** Pure colours for the custom theme, so that a pixel tells which of them covers it. */
const QN::ThemeManager::Theme pureTheme { "Custom", juce::Colour (0xff102030), juce::Colour (0xffff0000),
                                          juce::Colour (0xff00ff00), juce::Colour (0xff0000ff) };

inline void usePureCustomTheme (QELMAudioProcessor& processor)
{
    auto& themes = processor.themeManager.themes;
    themes.back() = pureTheme;
    processor.themeManager.currentTheme = (int) themes.size() - 1;
}

/** Delivers what is waiting in the message queue: asynchronous change notices and posted clicks. */
inline void deliverPendingMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

//==============================================================================
inline bool isShownAndClickable (const juce::Component& c)
{
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    return c.isVisible() && self && children;
}

using meter_test::render;

/** Whether two colours agree within a small rounding tolerance in every channel. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getAlpha() - b.getAlpha()) <= tolerance && std::abs (a.getRed() - b.getRed()) <= tolerance
           && std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** Bounds of the pixels in `region` that show `colour`. */
inline juce::Rectangle<int> inkOf (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> region)
{
    juce::Rectangle<int> ink;
    bool any = false;

    for (int y = region.getY(); y < region.getBottom(); ++y)
        for (int x = region.getX(); x < region.getRight(); ++x)
            if (near (image.getPixelAt (x, y), colour, 8))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                ink = any ? ink.getUnion (pixel) : pixel;
                any = true;
            }

    return ink;
}

//==============================================================================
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

/** Sends mouse input through a real window's juce::ComponentPeer::handleMouseEvent, so that the
    framework knows which component is under the mouse and which one is being dragged, exactly as
    with a user's pointer.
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
