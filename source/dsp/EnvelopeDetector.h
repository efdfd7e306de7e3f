#pragma once

#include <cmath>

/** A peak-style level follower: jumps or glides up with the attack time, decays with the
    release time. With squareInput it smooths x² and reports the root, with logOutput in dB.
*/
struct EnvelopeDetector
{
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float sampleRate = 44100.0f;
    float envelope = 0.0f;
    bool logOutput = false;
    bool squareInput = true;

    /** The level below which the dB output reads -96. */
    static constexpr float floorLevel = 1.584e-5f;

    /** A level in dB as the detector reports it: -96 at and below floorLevel. */
    static float toDecibels (float level) noexcept
    {
        return level <= floorLevel ? -96.0f : 20.0f * std::log10 (level);
    }

    /** The largest level whose dB value is at or below -96. Callers that only ask whether a level
        counts as silence compare with it instead of converting every sample to dB.
    */
    static inline const float silenceLevel = []
    {
        auto level = floorLevel;

        for (;;)
        {
            const auto next = std::nextafter (level, 1.0f);

            if (toDecibels (next) > -96.0f)
                return level;

            level = next;
        }
    }();

    /** Coefficient for a time in ms: 63.2 % of a step within that time; 0 ms gives 0. */
    float coefficientFor (float timeMs) const noexcept
    {
        // ln 0.368; a zero time must give 0 rather than a division by zero.
        const auto samples = timeMs * sampleRate * 0.001f;
        return samples > 0.0f ? std::exp (-0.99967235f / samples) : 0.0f;
    }

    void setTimes (float attackMs, float releaseMs) noexcept
    {
        attackCoefficient = coefficientFor (attackMs);
        releaseCoefficient = coefficientFor (releaseMs);
    }

    /** Updates the envelope with one sample and returns the level before any dB conversion. */
    float processLevel (float x) noexcept
    {
        const auto v = squareInput ? x * x : x;
        const auto k = v > envelope ? attackCoefficient : releaseCoefficient;
        envelope = (envelope - v) * k + v;

        if (std::abs (envelope) < 1.17549435e-38f)
            envelope = 0.0f;

        return squareInput ? std::sqrt (envelope) : envelope;
    }

    /** Updates the envelope with one sample and returns the level, in dB when logOutput is set. */
    float process (float x) noexcept
    {
        const auto y = processLevel (x);
        return logOutput ? toDecibels (y) : y;
    }
};
