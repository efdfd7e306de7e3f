#pragma once

#include "common/WindowManagerAtoms.h"

#include <QN_Components/QN_Components.h>

#include <stdexcept>

namespace QelmTests
{

/** Stops a test that needs a real display at once when there is none, rather than letting it
    wait for focus or input that never comes.
*/
inline void requireDisplay()
{
    if (windowManagerAtoms.display == nullptr)
        throw std::runtime_error ("this test needs a display; run the tests with scripts/test, "
                                  "which provides a virtual one when there is none");
}

/** Runs the message loop until the condition holds, or gives up after about two seconds. */
template <typename Condition>
inline bool dispatchUntil (Condition&& condition)
{
    for (int i = 0; i < 200 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return condition();
}

/** A real window holding one component and owning the keyboard focus, because a label commits its
    open editor as soon as it finds itself without focus. Needs a display (Xvfb will do).

    Test processes run side by side on one display, and a new window takes the focus from the
    others; so these windows take turns through a lock shared by the processes, and an edit is run
    through runFocused, which runs it again should anything else have taken the focus meanwhile.
*/
class FocusedWindow : public juce::Component
{
public:
    explicit FocusedWindow (juce::Component& content)
    {
        requireDisplay();
        displayTurn.enter (120 * 1000);

        setWantsKeyboardFocus (true);
        addAndMakeVisible (content);
        setBounds (20, 20, juce::jmax (1, content.getRight()), juce::jmax (1, content.getBottom()));
        setVisible (true);

        // Without the title-bar style the framework names a window-manager atom that a bare X
        // server may lack.
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    }

    ~FocusedWindow() override
    {
        removeFromDesktop();
        removeAllChildren();
        displayTurn.exit();
    }

    /** True while the display gives its keyboard focus to this window. */
    bool holdsFocus()
    {
        auto* peer = getPeer();
        return peer != nullptr && peer->isFocused();
    }

    bool takeFocus()
    {
        return dispatchUntil ([this]
        {
            if (! hasKeyboardFocus (true))
                grabKeyboardFocus();

            return hasKeyboardFocus (true) && holdsFocus();
        });
    }

    /** Runs the edit with the focus here; returns false when it could not be run undisturbed. */
    template <typename Edit>
    bool runFocused (Edit&& edit)
    {
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            if (! takeFocus())
                continue;

            edit();

            if (holdsFocus())
                return true;
        }

        return false;
    }

private:
    juce::InterProcessLock displayTurn { "QELMTests-focused-window" };
};

/** Opens the label's editor as a click would and types the text key by key over the selection. */
inline juce::TextEditor* typeInto (juce::Label& label, const juce::String& text)
{
    label.showEditor();
    auto* editor = label.getCurrentTextEditor();

    if (editor == nullptr)
        return nullptr;

    editor->selectAll();

    if (text.isEmpty())
        editor->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));

    for (auto c : text)
        editor->keyPressed (juce::KeyPress (0, juce::ModifierKeys(), c));

    return editor;
}

/** Presses a key in the label's open editor and lets the label finish with it. */
inline void pressKey (juce::Label& label, int keyCode)
{
    if (auto* editor = label.getCurrentTextEditor())
        editor->keyPressed (juce::KeyPress (keyCode));

    dispatchUntil ([&label] { return ! label.isBeingEdited(); });
}

/** Takes the keyboard focus away from the label's open editor and lets the label commit. */
inline void loseFocus (juce::Label& label)
{
    if (auto* editor = label.getCurrentTextEditor())
        editor->giveAwayKeyboardFocus();

    dispatchUntil ([&label] { return ! label.isBeingEdited(); });
}

} // namespace QelmTests
