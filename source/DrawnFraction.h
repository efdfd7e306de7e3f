#pragma once

#include <juce_core/juce_core.h>

/** How far a slider's look fills or turns, from a value or position that should lie in 0..1.
    A host may hand over NaN or an infinity: that is drawn as 0, and a finite value beyond the
    range as its nearer end, so that neither reaches an integer conversion or a path.
*/
inline float drawnFraction (double value) noexcept
{
    return std::isfinite (value) ? (float) juce::jlimit (0.0, 1.0, value) : 0.0f;
}
