#include "hosting/HostingTestHelpers.h"

namespace HostingTests
{

using HostedEditor = HostedPlugin;

// The host opens and closes the plug-in's own window again and again while audio runs on
// another thread, as a user flicking the window does during playback.
TEST_F (HostedEditor, OpensItsOwnWindowRepeatedlyWhileAudioRuns)
{
    ASSERT_TRUE (plugin->hasEditor());
    plugin->prepareToPlay (48000.0, 512);

    std::atomic<bool> running { true };
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 512);
                           juce::MidiBuffer midi;
                           juce::Random random (7);

                           while (running)
                           {
                               for (int ch = 0; ch < 2; ++ch)
                                   for (int i = 0; i < 512; ++i)
                                       buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

                               plugin->processBlock (buffer, midi);
                           }
                       });

    for (int i = 0; i < 12; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        // Not juce::GenericAudioProcessorEditor: the plug-in's square window at its first size.
        EXPECT_EQ (editor->getWidth(), 400);
        EXPECT_EQ (editor->getHeight(), 400);

        const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (snapshot.getWidth(), editor->getWidth());

        if (i % 3 == 0)
            plugin->getParameters()[0]->setValueNotifyingHost (i % 2 == 0 ? 1.0f : 0.0f);

        editor.reset();
    }

    running = false;
    audio.join();
    plugin->releaseResources();
}

} // namespace HostingTests
