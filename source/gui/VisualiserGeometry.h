#pragma once

#include <juce_graphics/juce_graphics.h>

namespace embervault::gui
{
/** The display's regions for a component of a given size, in local coordinates. */
struct VisualiserLayout
{
    juce::Rectangle<float> area;  // plotting area: envelopes above, duck lane below
    juce::Rectangle<float> rail;  // the handle rail and time axis under the area
    juce::Rectangle<float> upper; // input and output envelopes
    juce::Rectangle<float> lane;  // gain reduction, 0 dB at the top, -48 dB at the bottom
};

VisualiserLayout computeVisualiserLayout (float width, float height) noexcept;

/** The lane spans 0 dB (top) to this depth (bottom). */
inline constexpr float laneDepthDb = -48.0f;

/** Vertical position of a gain in the lane; NaN counts as 0 dB, deeper gains sit on the bottom edge. */
float laneLevelY (juce::Rectangle<float> lane, float gainDb) noexcept;

/** The rail's track and the pixel span of the Offset handle. */
struct RailGeometry
{
    float left = 0.0f;
    float right = 0.0f;
    float trackY = 0.0f;
    float trackWidth = 1.0f;
    float centreX = 0.0f;
    float offsetSpan = 30.0f; // pixels for the Offset parameter's full half-range

    float trackMiddle() const noexcept { return left + trackWidth * 0.5f; }
};

RailGeometry computeRailGeometry (juce::Rectangle<float> rail) noexcept;

juce::Point<float> lengthHandlePoint (const RailGeometry&, int shownIndex, int numChoices) noexcept;
juce::Rectangle<float> lengthHandleHitBox (const RailGeometry&, juce::Point<float> handle) noexcept;

/** The Offset range never collapses below 0.1 ms, so the handle maths never divides by zero. */
float effectiveOffsetRange (float offsetRangeMs) noexcept;

juce::Point<float> offsetHandlePoint (const RailGeometry&, float shownOffsetMs, float offsetRangeMs) noexcept;
juce::Rectangle<float> offsetHandleHitBox (const RailGeometry&, juce::Point<float> handle) noexcept;

enum class VisualiserZone
{
    none,
    amount,
    length,
    offset
};

/** The Offset box is tested first: it reaches up into the lane. Then the Length box, then the lane. */
VisualiserZone hitTestVisualiser (juce::Point<float> p,
                                  juce::Rectangle<float> offsetBox,
                                  juce::Rectangle<float> lengthBox,
                                  juce::Rectangle<float> lane) noexcept;

/** Where a drag tooltip of the given size goes for a mouse position: above and to the right of
    the pointer, flipped left or below near the edges, and never past the left or bottom of the
    component's inner bounds (6 px in from each edge). */
juce::Rectangle<float> placeDragTooltip (juce::Point<float> mouse, float tooltipWidth, float tooltipHeight,
                                         float componentWidth, float componentHeight) noexcept;

float dragTooltipWidth (float firstLineWidth, float secondLineWidth) noexcept;

/** Left edge of a rail value bubble centred on centreX but kept inside the rail shrunk by 6 px
    left and right. */
float placeValueBubbleX (juce::Rectangle<float> rail, float centreX, float bubbleWidth) noexcept;
} // namespace embervault::gui
