/*
 * Turns mouse positions and drag distances into Amount, Length and Offset values. Drags are worked
 * out from the start value and the total distance, so no rounding builds up between mouse moves.
 * Results are clamped to their ranges.
 */
#include "VisualiserDragMaths.h"

#include "VisualiserGeometry.h"

#include <cmath>

namespace embervault::gui
{
namespace
{
    double mixDivisor (float mix) noexcept
    {
        return std::isfinite (mix) ? juce::jmax ((double) mix, 0.05) : 1.0;
    }
} // namespace

float amountForLanePosition (float y, juce::Rectangle<float> lane, float mix) noexcept
{
    const auto t = std::isfinite (y) ? juce::jlimit (0.0, 1.0, (double) (y - lane.getY()) / juce::jmax ((double) lane.getHeight(), 1.0))
                                     : 0.0;
    // Halfway down the lane t is 0.5, so the depth is -24 dB and the gain about 0.063. That gives
    // an amount of 0.937 at full mix; at mix 0.5 the quotient 1.87 is clamped to 1.
    const auto gain = std::pow (10.0, laneDepthDb * t / 20.0);
    return (float) juce::jlimit (0.0, 1.0, (1.0 - gain) / mixDivisor (mix));
}

float amountForFloorDb (float floorDb, float mix) noexcept
{
    const auto depth = std::isfinite (floorDb) ? (double) floorDb : 0.0;
    return (float) juce::jlimit (0.0, 1.0, (1.0 - std::pow (10.0, depth / 20.0)) / mixDivisor (mix));
}

int lengthIndexForDrag (int startIndex, float dx, bool fine, int numChoices) noexcept
{
    const auto step = fine ? lengthFineStepPx : lengthStepPx;
    // Truncation makes both directions need a full step: 100 px is 2 choices, or 0 with fine. The
    // limit keeps the cast to int within range.
    const auto steps = std::isfinite (dx) ? (int) juce::jlimit (-10000.0f, 10000.0f, std::trunc (dx / step)) : 0;
    return juce::jlimit (0, juce::jmax (numChoices, 1) - 1, startIndex + steps);
}

float offsetForDrag (float startMs, float dx, bool fine, float rangeMs, float spanPx, float stepMs) noexcept
{
    const auto range = (double) effectiveOffsetRange (rangeMs);
    const auto span = std::isfinite (spanPx) ? juce::jmax ((double) spanPx, 1.0) : 1.0;
    const auto start = std::isfinite (startMs) ? (double) startMs : 0.0;
    const auto move = std::isfinite (dx) ? (double) dx : 0.0;

    // With range 20, span 50 and dx 25 the value moves 10 ms, or 1.5 ms when fine.
    auto value = juce::jlimit (-range, range, start + move * range / span * (fine ? offsetFineFactor : 1.0));

    // Rounding can step past the end, hence the second clamp: with range 10 and step 4, 10 rounds
    // to 12 and comes back to 10.
    if (std::isfinite (stepMs) && stepMs > 1.0e-6f)
        value = juce::jlimit (-range, range, std::round (value / stepMs) * (double) stepMs);

    return (float) value + 0.0f; // + 0 turns a rounded -0 into 0 for the "+0.0 ms" readout
}
} // namespace embervault::gui
