#pragma once

#include <vector>

//==============================================================================
/** A fixed run of the last windowLength values, oldest first. Stored as a ring so that each
    update moves one value in and one out without touching the heap.
*/
class FixedLengthQueue
{
public:
    explicit FixedLengthQueue (size_t length)
        : storage (length, 0.0f)
    {
    }

    size_t size() const noexcept { return storage.size(); }
    float front() const noexcept { return storage[oldest]; }

    /** The value at position i counted from the oldest. */
    float operator[] (size_t i) const noexcept { return storage[(oldest + i) % storage.size()]; }

    /** Appends a value at the back and drops the oldest one at the front. */
    void pushBackPopFront (float value) noexcept
    {
        storage[oldest] = value;

        if (++oldest == storage.size())
            oldest = 0;
    }

private:
    std::vector<float> storage;
    size_t oldest = 0;
};

//==============================================================================
/** The mean of the last windowLength values, kept by a running sum.

    The sum is held in double, so that what a loud passage leaves of its rounding is far below
    any level that counts once the passage has left the window; and it is summed afresh from
    the window once per windowLength updates, so that not even an absurd level leaves a lasting
    residue.
*/
class RunningWindow
{
public:
    static constexpr size_t windowLength = 10000;

    void update (float value) noexcept
    {
        sum = (sum - (double) values.front()) + (double) value;
        values.pushBackPopFront (value);

        if (++updatesSinceResum == windowLength)
            resum();

        mean = (float) (sum / (double) windowLength);
    }

    float getMean() const noexcept { return mean; }

private:
    void resum() noexcept
    {
        sum = 0.0;

        for (size_t i = 0; i < values.size(); ++i)
            sum += (double) values[i];

        updatesSinceResum = 0;
    }

    FixedLengthQueue values { windowLength };
    double sum = 0.0;
    float mean = 0.0f;
    size_t updatesSinceResum = 0;
};
