#pragma once

#include <gtest/gtest.h>

#include "LineWidths.h"
#include "PluginProcessor.h"

namespace panel_test
{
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
        return std::make_unique<QN::PreferencesManager> ("QELM", folder.getChildFile ("user.preferences"),
                                                         folder.getChildFile ("all-users.preferences"));
    }

    /** The saved text under key, or "<missing>". */
    juce::String savedValue (const juce::String& key) const
    {
        auto store = open();
        return store->getUserSettings()->getValue (key, "<missing>");
    }

    // Test processes run side by side, so the name must be unique among them too.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("qelm-panel-prefs-" + juce::Uuid().toString());
};

/** Puts back the shared stroke widths that a test changes. */
class LineWidthGuard
{
public:
    ~LineWidthGuard()
    {
        linesWidth = savedWidth;
        linesWidthDiv2 = savedHalf;
    }

    static void set (float width)
    {
        linesWidth = width;
        linesWidthDiv2 = width * 0.5f;
    }

private:
    float savedWidth = linesWidth;
    float savedHalf = linesWidthDiv2;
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
inline juce::MouseEvent pressEvent (juce::Component& target, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             now,
             position,
             now,
             1,
             false };
}

/** Delivers a press at a point of `top` to the component the framework would pick for it. */
inline juce::Component* pressAt (juce::Component& top, juce::Point<float> position)
{
    auto* target = top.getComponentAt (position);

    if (target != nullptr)
        target->mouseDown (pressEvent (*target, target->getLocalPoint (&top, position)));

    return target;
}

inline bool isShownAndClickable (const juce::Component& c)
{
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    return c.isVisible() && self && children;
}

inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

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
} // namespace panel_test
