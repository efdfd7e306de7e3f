#pragma once

#include <gtest/gtest.h>

#include "PluginEditor.h"
#include "common/ScopedHome.h"

namespace editor_test
{
// Pure colours for the custom theme, so that a pixel tells at once what covers it.
const juce::Colour background { 0xff000000 };
const juce::Colour text { 0xff0000ff };
const juce::Colour dimmed { 0xff00ff00 };
const juce::Colour accent { 0xffff0000 };

/** A processor under a throw-away home folder, with editors opened the way a host opens them. */
class EditorFixture : public testing::Test
{
protected:
    /** Writes a preference as another editor would have left it. */
    void storePreference (const juce::String& key, const juce::var& value)
    {
        QN::PreferencesManager store ("QELM");
        store.getUserSettings()->setValue (key, value);
        ASSERT_TRUE (store.saveIfNeeded (30000)); // however slow the machine
    }

    /** What the file holds for a key, once it holds the expected value or after a generous while:
        an editor's choices reach the file through the preferences' writer, soon after they are made.
    */
    juce::String storedPreference (const juce::String& key, const juce::String& expected)
    {
        juce::String stored;

        for (int i = 0; i < 30000 && (stored = QN::PreferencesManager ("QELM").getUserSettings()->getValue (key)) != expected; ++i)
            juce::Thread::sleep (1);

        return stored;
    }

    /** The custom theme with the pure colours above, chosen in the settings. */
    void storePureCustomTheme()
    {
        storePreference ("custom_theme_background", background.toString());
        storePreference ("custom_theme_text", text.toString());
        storePreference ("custom_theme_dimmed", dimmed.toString());
        storePreference ("custom_theme_accent", accent.toString());
        storePreference ("theme", 11);
    }

    /** Opens a new editor (closing any earlier one) and lets its settings apply. */
    QELMAudioProcessorEditor& open()
    {
        editor.reset();
        editor.reset (processor.createEditorIfNeeded());
        auto* ours = dynamic_cast<QELMAudioProcessorEditor*> (editor.get());

        if (ours == nullptr)
            throw std::runtime_error ("createEditor gave no QELM editor");

        deliverNotices();
        return *ours;
    }

    static void deliverNotices()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }

    ScopedHome home;
    QELMAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

} // namespace editor_test
