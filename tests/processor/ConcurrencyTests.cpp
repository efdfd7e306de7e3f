/*
 * Runs the processor's audio callback on one thread while two other threads change it. One thread
 * sets random parameters to random normalised values. The other repeatedly loads a saved state,
 * corrupting one byte on every second pass, and then saves again. Once both writers have finished
 * and at least 100 blocks have been processed, the audio thread is stopped. The test then checks
 * that no output sample was non-finite and that every parameter is still within 0..1.
 */
#include <gtest/gtest.h>

#include "PluginProcessor.h"

#include <thread>

// What a validator does: audio running while other threads hammer the parameters and the state.
TEST (ProcessorConcurrency, StateAndParameterFuzzingWhileAudioRuns)
{
    QELMAudioProcessor processor;
    // The maximum block size of 512 matches the audio thread, whose nextInt (513) gives block
    // sizes from 0 to 512, so zero-length blocks are included.
    processor.prepareToPlay (48000.0, 512);

    juce::MemoryBlock goodState;
    // Captured before any thread starts, so every state load begins from an unaltered copy of this
    // blob.
    processor.getStateInformation (goodState);

    std::atomic<bool> stop { false };
    std::atomic<bool> sawNonFinite { false };
    std::atomic<int> audioBlocks { 0 };

    std::thread audio ([&]
    {
        // The buffer is allocated at the full 512 samples up front; passing avoidReallocating to
        // setSize below then only shrinks or regrows within this allocation.
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (1);

        while (! stop.load())
        {
            const auto numSamples = random.nextInt (513);
            buffer.setSize (2, numSamples, false, false, true);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        sawNonFinite = true;

            // Read by the main thread to make sure audio actually ran during and after the writes.
            ++audioBlocks;
        }
    });

    std::thread parameters ([&]
    {
        juce::Random random (2);
        const auto& all = processor.getParameters();

        for (int i = 0; i < 20000; ++i)
            all[random.nextInt (all.size())]->setValueNotifyingHost (random.nextFloat());
    });

    std::thread state ([&]
    {
        juce::Random random (3);

        for (int i = 0; i < 1500; ++i)
        {
            juce::MemoryBlock blob (goodState);
            auto* bytes = static_cast<juce::uint8*> (blob.getData());

            if (i % 2 == 0)
                bytes[8 + (size_t) random.nextInt ((int) blob.getSize() - 8)] = (juce::uint8) random.nextInt (256);

            processor.setStateInformation (blob.getData(), (int) blob.getSize());

            juce::MemoryBlock saved;
            // The save is also done under load, so getStateInformation races against audio and
            // parameter writes too.
            processor.getStateInformation (saved);
        }
    });

    parameters.join();
    state.join();

    // The writers may finish quickly, so this waits until at least 100 blocks have run before
    // stopping audio.
    while (audioBlocks.load() < 100)
        std::this_thread::yield();

    stop = true;
    audio.join();

    EXPECT_FALSE (sawNonFinite.load());

    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        EXPECT_TRUE (value >= 0.0f && value <= 1.0f);
    }
}
