#pragma once

#include <juce_graphics/juce_graphics.h>

namespace embervault::gui
{
/** Length and Offset drags only start once the mouse has moved this far, so a click on a handle
    never nudges the value. */
inline constexpr float visualiserDragThresholdPx = 4.0f;

/** Pixels per Length choice, normally and with Shift. */
inline constexpr float lengthStepPx = 46.0f;
inline constexpr float lengthFineStepPx = 115.0f;

/** Offset moves at this fraction of its normal speed with Shift. */
inline constexpr float offsetFineFactor = 0.15f;

/** Amount for a mouse height in the lane: the top means no ducking, the bottom -48 dB of effective
    depth. Dividing by Mix (at least 0.05) puts the depth line under the mouse whatever the Mix. */
float amountForLanePosition (float y, juce::Rectangle<float> lane, float mix) noexcept;

/** The Amount that produced a depth, the inverse of floorDb = 20 log10 (1 - mix * amount). */
float amountForFloorDb (float floorDb, float mix) noexcept;

/** Length choice after a horizontal drag of dx pixels from startIndex, within 0..numChoices - 1. */
int lengthIndexForDrag (int startIndex, float dx, bool fine, int numChoices) noexcept;

/** Offset in ms after a horizontal drag of dx pixels: the handle's pixel span covers the full
    half-range, the result lands on the parameter's step grid and never leaves +-range. */
float offsetForDrag (float startMs, float dx, bool fine, float rangeMs, float spanPx, float stepMs) noexcept;
} // namespace embervault::gui
