#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Mouse presses delivered straight to a component, without a window: enough for the overlays,
    which act on mouseDown alone.
*/
namespace QelmTests::Presses
{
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

/** Delivers a press at a point of `top` to the component juce::Component::getComponentAt picks for it. */
inline juce::Component* pressAt (juce::Component& top, juce::Point<float> position)
{
    auto* target = top.getComponentAt (position);

    if (target != nullptr)
        target->mouseDown (pressEvent (*target, target->getLocalPoint (&top, position)));

    return target;
}
} // namespace QelmTests::Presses
