#pragma once

#include <juce_core/juce_core.h>

/** The framework's juce::Random::nextFloat() on a seed held in a local, so that the render loop
    draws without a call per sample. Gives exactly the numbers the framework's generator would.
*/
struct NoiseDraw
{
    explicit NoiseDraw (const juce::Random& source) noexcept : seed (source.getSeed()) {}

    float next() noexcept
    {
        seed = (juce::int64) ((((juce::uint64) seed) * 0x5deece66dULL + 11) & 0xffffffffffffULL);
        const auto draw = (float) (juce::uint32) (int) (seed >> 16) / ((float) std::numeric_limits<juce::uint32>::max() + 1.0f);
        return draw == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : draw;
    }

    /** Hands the advanced seed back to the generator without touching juce::Random::getSystemRandom(). */
    void storeInto (juce::Random& destination) const noexcept { destination = juce::Random (seed); }

    juce::int64 seed;
};
