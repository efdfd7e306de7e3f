#pragma once

#include "RunningWindow.h"

#include <algorithm>
#include <cmath>

/** The correlation of a pair of channels over their last RunningWindow::windowLength pairs:
    from -1 (opposite polarity) through 0 (unrelated, or a channel silent) to 1 (identical).

    Its three windows are made with it, so pushing a pair never allocates.
*/
class CorrelationEstimator
{
public:
    /** Mean squares below this count as silence. */
    static constexpr float powerThreshold = 0.00001f;

    /** Samples beyond this (300 dB over full scale) could overflow the running sums. */
    static constexpr float maxSampleMagnitude = 1.0e15f;

    void push (float left, float right) noexcept
    {
        // A running sum that once turns non-finite never recovers, so a pair that could make it
        // so (NaN, infinity or an absurd level) enters the windows as silence instead.
        if (! (std::abs (left) <= maxSampleMagnitude && std::abs (right) <= maxSampleMagnitude))
            left = right = 0.0f;

        crossWindow.update (left * right);
        leftWindow.update (left * left);
        rightWindow.update (right * right);
    }

    /** The correlation of the pairs pushed so far, 0 before the first. Rounding can carry the
        quotient of a fully (anti-)correlated window just past ±1, so it is limited to -1..1.

        Worked out from the windows' means when asked, not at every push: a meter pushes a
        whole backlog of pairs and then reads once.
    */
    float getCorrelation() const noexcept
    {
        const auto a = gated (leftWindow.getMean());
        const auto b = gated (rightWindow.getMean());

        if (a == 0.0f || b == 0.0f)
            return 0.0f;

        // The product of the roots, not the root of the product, which overflows for loud means.
        return std::clamp (crossWindow.getMean() / (std::sqrt (a) * std::sqrt (b)), -1.0f, 1.0f);
    }

private:
    static float gated (float meanSquare) noexcept { return meanSquare < powerThreshold ? 0.0f : meanSquare; }

    RunningWindow crossWindow;
    RunningWindow leftWindow;
    RunningWindow rightWindow;
};
