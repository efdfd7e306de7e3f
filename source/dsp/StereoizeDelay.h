#pragma once

#include <cmath>
#include <vector>

/** The 4.3 ms delay of the input mid signal behind "Stereoize": a power-of-two ring. */
struct StereoizeDelay
{
    std::vector<float> buffer;
    int writePosition = 0;
    int size = 1024;
    int mask = 1023;
    int delaySamples = 0;

    /** Sizes and clears the ring for a rate; allocates. */
    void prepare (float sampleRate)
    {
        delaySamples = (int) (sampleRate / 1000.0f * 4.3f);
        size = (int) std::pow (2.0, std::ceil (std::log ((double) delaySamples + 1.0) / std::log (2.0)));
        mask = size - 1;
        writePosition = 0;
        buffer.assign ((size_t) size, 0.0f);
    }

    /** Stores one input and returns the input of delaySamples samples earlier. */
    float process (float input) noexcept
    {
        buffer[(size_t) writePosition] = input;
        writePosition = (writePosition + 1) & mask;
        return buffer[(size_t) ((writePosition - delaySamples - 1) & mask)];
    }
};
