/*
 * Works out where the parts of the display sit and which one the mouse is over, without drawing.
 * The layout's rail feeds computeRailGeometry, whose result places the handles; their points give
 * the hit boxes that hitTestVisualiser checks together with the lane. Results depend on the
 * arguments alone, so painting and mouse handling agree as long as both pass the same values.
 */
#include "VisualiserGeometry.h"

#include <cmath>

namespace embervault::gui
{
VisualiserLayout computeVisualiserLayout (float width, float height) noexcept
{
    const auto w = std::isfinite (width) ? width : 0.0f;
    const auto h = std::isfinite (height) ? height : 0.0f;

    const auto content = juce::jmax (h - 20.0f, 0.0f);
    // The rail takes its height first, so a short component loses the display before the rail. At
    // height 200 the content is 180, the rail 22 and the display 158, split into 84 for upper, 8
    // for the gap and 66 for the lane.
    const auto railHeight = juce::jmin (content, 22.0f);
    const auto displayHeight = content - railHeight;
    const auto areaWidth = juce::jmax (w - 24.0f, 0.0f);

    VisualiserLayout layout;
    layout.area = { 12.0f, 10.0f, areaWidth, displayHeight };
    layout.rail = { 12.0f, 10.0f + displayHeight, areaWidth, railHeight };

    // The envelopes take 56 % of what is left after the 8 px gap. A very short display would
    // make that negative, so it bottoms out at zero height.
    const auto upperHeight = juce::jlimit (0.0f, displayHeight, (displayHeight - 8.0f) * 0.56f);
    layout.upper = { 12.0f, 10.0f, areaWidth, upperHeight };

    // The gap gives way before the lane can get a negative height: a display of 6 px has upper 0,
    // gap 6 and lane 0.
    const auto gap = juce::jmin (displayHeight - upperHeight, 8.0f);
    layout.lane = { 12.0f, 10.0f + upperHeight + gap, areaWidth, displayHeight - upperHeight - gap };
    return layout;
}

float laneLevelY (juce::Rectangle<float> lane, float gainDb) noexcept
{
    // jlimit would let NaN through, so it is replaced first. Infinities are handled by the clamp
    // below.
    const auto g = std::isnan (gainDb) ? 0.0f : gainDb;
    // Both values are negative below 0 dB, so the quotient is positive: -12 / -48 puts the level a
    // quarter of the way down. Gains above 0 dB stay on the top edge.
    return lane.getY() + lane.getHeight() * juce::jlimit (0.0f, 1.0f, g / laneDepthDb);
}

RailGeometry computeRailGeometry (juce::Rectangle<float> rail) noexcept
{
    RailGeometry geometry;
    auto left = rail.getX() + 74.0f;
    auto right = rail.getRight() - 74.0f;

    // On a narrow rail the 74 px margins (room for the time labels) would leave too short a track.
    if (right - left < 140.0f)
    {
        left = rail.getX() + 16.0f;
        right = rail.getRight() - 16.0f;
    }

    geometry.left = left;
    geometry.right = right;
    geometry.trackY = rail.getY() + 8.0f;
    // On a very narrow rail right can fall left of left. Positions are therefore built from left
    // and trackWidth, which stays at least 1.
    geometry.trackWidth = juce::jmax (right - left, 1.0f);
    geometry.centreX = left + geometry.trackWidth * 0.5f;
    // A 300 px track gives 48 px. The limits take over below 187.5 and above 387.5 px.
    geometry.offsetSpan = juce::jlimit (30.0f, 62.0f, 0.16f * geometry.trackWidth);
    return geometry;
}

juce::Point<float> lengthHandlePoint (const RailGeometry& rail, int shownIndex, int numChoices) noexcept
{
    // With fewer than two choices the division would be by zero or less, so the handle rests in
    // the middle. Index 1 of 5 gives 0.25.
    const auto fraction = numChoices < 2 ? 0.5f
                                         : (float) juce::jlimit (0, numChoices - 1, shownIndex) / (float) (numChoices - 1);
    return { rail.left + rail.trackWidth * fraction, rail.trackY + 6.0f };
}

juce::Rectangle<float> lengthHandleHitBox (const RailGeometry& rail, juce::Point<float> handle) noexcept
{
    return { handle.x - 16.0f, rail.trackY + 2.0f, 32.0f, 18.0f };
}

float effectiveOffsetRange (float offsetRangeMs) noexcept
{
    return std::isfinite (offsetRangeMs) ? juce::jmax (offsetRangeMs, 0.1f) : 0.1f;
}

juce::Point<float> offsetHandlePoint (const RailGeometry& rail, float shownOffsetMs, float offsetRangeMs) noexcept
{
    const auto range = effectiveOffsetRange (offsetRangeMs);
    const auto offset = std::isnan (shownOffsetMs) ? 0.0f : juce::jlimit (-range, range, shownOffsetMs);
    // With range 20 and span 48, an offset of -10 lands 24 px left of the centre.
    return { rail.centreX + offset / range * rail.offsetSpan, rail.trackY - 6.0f };
}

juce::Rectangle<float> offsetHandleHitBox (const RailGeometry& rail, juce::Point<float> handle) noexcept
{
    // The box ends 2 px above the track and the Length box starts 2 px below it, so they never
    // overlap. Its top is 10 px above the rail.
    return { handle.x - 14.0f, rail.trackY - 18.0f, 28.0f, 16.0f };
}

VisualiserZone hitTestVisualiser (juce::Point<float> p,
                                  juce::Rectangle<float> offsetBox,
                                  juce::Rectangle<float> lengthBox,
                                  juce::Rectangle<float> lane) noexcept
{
    if (offsetBox.contains (p))
        return VisualiserZone::offset;

    if (lengthBox.contains (p))
        return VisualiserZone::length;

    if (lane.contains (p))
        return VisualiserZone::amount;

    return VisualiserZone::none;
}

juce::Rectangle<float> placeDragTooltip (juce::Point<float> mouse, float tooltipWidth, float tooltipHeight,
                                         float componentWidth, float componentHeight) noexcept
{
    const juce::Rectangle<float> inner { 6.0f, 6.0f, componentWidth - 12.0f, componentHeight - 12.0f };

    auto x = mouse.x + 12.0f;
    // With the mouse at y 40 and a height of 22 this gives -10, above the inner top, so the box
    // moves to 52, below the pointer.
    auto y = mouse.y - tooltipHeight - 28.0f;

    if (x + tooltipWidth > inner.getRight())
        x = mouse.x - tooltipWidth - 12.0f;

    if (y < inner.getY())
        y = mouse.y + 12.0f;

    if (y + tooltipHeight > inner.getBottom())
        y = inner.getBottom() - tooltipHeight;

    // This follows the flip to the left, which can push x past the left edge; a tooltip that fits
    // neither side then overruns on the right.
    x = juce::jmax (x, inner.getX());
    return { x, y, tooltipWidth, tooltipHeight };
}

float dragTooltipWidth (float firstLineWidth, float secondLineWidth) noexcept
{
    // The text is centred, so the 18 px leave 9 on each side of the longer line.
    return juce::jmax (juce::jmax (firstLineWidth, secondLineWidth) + 18.0f, 72.0f);
}

float placeValueBubbleX (juce::Rectangle<float> rail, float centreX, float bubbleWidth) noexcept
{
    const auto innerLeft = rail.getX() + 6.0f;
    const auto innerRight = rail.getRight() - 6.0f;

    auto x = centreX - bubbleWidth * 0.5f;

    // On a rail from 12 to 300, a 40 px bubble centred on 290 would end at 310; it is moved to 254
    // so that it ends at 294.
    if (x + bubbleWidth > innerRight)
        x = innerRight - bubbleWidth;

    // Checked last so that a bubble wider than the rail keeps its beginning readable.
    if (x < innerLeft)
        x = innerLeft;

    return x;
}
} // namespace embervault::gui
