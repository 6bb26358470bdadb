// Layout, rail, handle and tooltip geometry of the duck-lane display as pure functions.

#include "gui/VisualiserGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace embervault::gui;

namespace
{
// Compares with a tolerance because the 56 % split gives heights such as 113.12 that a float
// cannot hold exactly.
void expectRect (juce::Rectangle<float> actual, float x, float y, float w, float h)
{
    EXPECT_NEAR (actual.getX(), x, 1.0e-3f);
    EXPECT_NEAR (actual.getY(), y, 1.0e-3f);
    EXPECT_NEAR (actual.getWidth(), w, 1.0e-3f);
    EXPECT_NEAR (actual.getHeight(), h, 1.0e-3f);
}
} // namespace

TEST (VisualiserLayout, EditorSizeSplitsIntoUpperGapLaneAndRail)
{
    // Insets of 12 px at the sides and 10 px at top and bottom give the content its origin and its
    // width, 736 - 24 = 712.
    const auto layout = computeVisualiserLayout (736.0f, 252.0f);

    // 252 - 20 = 232 of content: a 22 px rail and a 210 px display; 56 % of (210 - 8) above.
    expectRect (layout.area, 12.0f, 10.0f, 712.0f, 210.0f);
    expectRect (layout.rail, 12.0f, 220.0f, 712.0f, 22.0f);
    expectRect (layout.upper, 12.0f, 10.0f, 712.0f, 113.12f);
    // The lane takes what the upper part and the 8 px gap leave: it starts at 10 + 113.12 + 8 =
    // 131.12 and is 202 - 113.12 = 88.88 high.
    expectRect (layout.lane, 12.0f, 131.12f, 712.0f, 88.88f);
    EXPECT_NEAR (layout.lane.getBottom(), layout.area.getBottom(), 1.0e-3f);
}

TEST (VisualiserLayout, TinySizesNeverProduceNegativeRectangles)
{
    struct Case { float w, h; };
    // The sizes step through the points where space runs out: narrower than the side insets,
    // exactly as wide as them (24), too low for the rail, and a display lower than the 8 px gap
    // (45 - 20 - 22 = 3). The NaN width must become a real number, since a comparison with NaN
    // fails the checks below.
    const Case cases[] = { { 0, 0 }, { 10, 10 }, { 20, 30 }, { 100, 40 }, { 24, 45 }, { 300, 52 },
                           { std::numeric_limits<float>::quiet_NaN(), 100 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        const auto layout = computeVisualiserLayout (c.w, c.h);

        for (auto r : { layout.area, layout.rail, layout.upper, layout.lane })
        {
            EXPECT_GE (r.getWidth(), 0.0f);
            EXPECT_GE (r.getHeight(), 0.0f);
        }

        // When the display is lower than the gap, the lane must not be pushed out below it; the
        // slack only covers rounding.
        EXPECT_LE (layout.lane.getBottom(), layout.area.getBottom() + 1.0e-3f);
        EXPECT_LE (layout.rail.getHeight(), 22.0f);
    }

    // 40 px high: 20 px of content all go to the rail, the display is empty.
    const auto short40 = computeVisualiserLayout (100.0f, 40.0f);
    expectRect (short40.rail, 12.0f, 10.0f, 76.0f, 20.0f);
    EXPECT_EQ (short40.lane.getHeight(), 0.0f);
}

TEST (VisualiserLayout, LevelToYSpansZeroToMinus48Db)
{
    // A lane 96 px high makes each dB 2 px, so -12 dB lies 24 px below the top edge at 100.
    const juce::Rectangle<float> lane { 12.0f, 100.0f, 700.0f, 96.0f };

    struct Case { float db, y; };
    // Minus infinity, the level of silence, clamps like any other deep level. NaN has no order to
    // clamp by and is drawn as 0 dB, at the top.
    const Case cases[] = { { 0.0f, 100.0f }, { -12.0f, 124.0f }, { -24.0f, 148.0f }, { -48.0f, 196.0f },
                           { -80.0f, 196.0f },  // deeper than the lane: on its bottom edge
                           { 3.0f, 100.0f },    // positive gain: clamped to the top
                           { -std::numeric_limits<float>::infinity(), 196.0f },
                           { std::numeric_limits<float>::quiet_NaN(), 100.0f } };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (laneLevelY (lane, c.db), c.y) << c.db << " dB";
}

TEST (VisualiserRail, WideAndNarrowTracks)
{
    // Wide: 74 px margins, Offset span capped at 62 px.
    const auto wide = computeRailGeometry ({ 12.0f, 220.0f, 712.0f, 22.0f });
    // The track runs from 12 + 74 to 724 - 74, and its line lies 8 px below the rail's top. 16 %
    // of 564 px would be 90.24, hence the cap on the Offset span.
    EXPECT_FLOAT_EQ (wide.left, 86.0f);
    EXPECT_FLOAT_EQ (wide.right, 650.0f);
    EXPECT_FLOAT_EQ (wide.trackWidth, 564.0f);
    EXPECT_FLOAT_EQ (wide.trackY, 228.0f);
    EXPECT_FLOAT_EQ (wide.centreX, 368.0f);
    EXPECT_FLOAT_EQ (wide.offsetSpan, 62.0f);

    // 276 px rail: 74 px margins would leave 128 px (< 140), so 16 px margins are used.
    const auto narrow = computeRailGeometry ({ 12.0f, 100.0f, 276.0f, 22.0f });
    // The left end is now 12 + 16, and the span of 39.04 px falls between its floor and its cap,
    // so the plain 16 % shows.
    EXPECT_FLOAT_EQ (narrow.left, 28.0f);
    EXPECT_FLOAT_EQ (narrow.trackWidth, 244.0f);
    EXPECT_NEAR (narrow.offsetSpan, 0.16f * 244.0f, 1.0e-4f);

    // Very narrow: span floor of 30 px; degenerate: track width never below 1.
    EXPECT_FLOAT_EQ (computeRailGeometry ({ 12.0f, 0.0f, 76.0f, 22.0f }).offsetSpan, 30.0f);
    // An empty rail minus its margins would give a negative track; the floor of 1 keeps the width
    // positive for whatever is computed from it.
    EXPECT_FLOAT_EQ (computeRailGeometry ({ 12.0f, 0.0f, 0.0f, 0.0f }).trackWidth, 1.0f);
}

TEST (VisualiserRail, LengthHandlePositions)
{
    const auto rail = computeRailGeometry ({ 12.0f, 220.0f, 712.0f, 22.0f });

    struct Case { int index, choices; float x; };
    // Choices are spread evenly from end to end, so index 3 of 5 sits at 86 + 3/4 x 564 = 509.
    // With fewer than two choices there is no interval to divide by, which is why the middle is
    // used.
    const Case cases[] = { { 0, 5, 86.0f }, { 3, 5, 509.0f }, { 4, 5, 650.0f },
                           { 9, 5, 650.0f }, { -2, 5, 86.0f },   // clamped to the choices
                           { 0, 1, 368.0f }, { 3, 0, 368.0f } }; // fewer than two: the middle

    for (const auto& c : cases)
    {
        const auto p = lengthHandlePoint (rail, c.index, c.choices);
        EXPECT_FLOAT_EQ (p.x, c.x) << c.index << " of " << c.choices;
        // The Length handle hangs 6 px below the track line at 228, whatever the index.
        EXPECT_FLOAT_EQ (p.y, 234.0f);
    }

    // The box is centred on the handle sideways but not vertically: it reaches 4 px up and 14 px
    // down from y 234, away from the Offset handle above the track.
    expectRect (lengthHandleHitBox (rail, lengthHandlePoint (rail, 3, 5)), 493.0f, 230.0f, 32.0f, 18.0f);
}

TEST (VisualiserRail, OffsetHandlePositions)
{
    const auto rail = computeRailGeometry ({ 12.0f, 220.0f, 712.0f, 22.0f });

    struct Case { float offset, range, x; };
    // The offset is scaled by its range onto the span either side of the centre: 25 of 50 gives
    // 368 + 0.5 x 62 = 399. The floor on the range avoids a division by zero, so 0.05 ms of 0.1 ms
    // lands on the same spot. NaN counts as no offset.
    const Case cases[] = { { 0.0f, 50.0f, 368.0f }, { 25.0f, 50.0f, 399.0f }, { -50.0f, 50.0f, 306.0f },
                           { 80.0f, 50.0f, 430.0f },   // beyond the range: at the span's end
                           { 0.05f, 0.0f, 399.0f },    // zero range behaves as 0.1 ms
                           { 5.0f, 0.0f, 430.0f },
                           { std::numeric_limits<float>::quiet_NaN(), 50.0f, 368.0f } };

    for (const auto& c : cases)
    {
        const auto p = offsetHandlePoint (rail, c.offset, c.range);
        EXPECT_FLOAT_EQ (p.x, c.x) << c.offset << " of " << c.range;
        // 6 px above the track line, mirroring the Length handle, so the two stay apart even at
        // the same x.
        EXPECT_FLOAT_EQ (p.y, 222.0f);
    }

    // Here the box reaches 12 px up and 4 px down from y 222, which carries it past the rail's top
    // edge at 220.
    expectRect (offsetHandleHitBox (rail, offsetHandlePoint (rail, 0.0f, 50.0f)), 354.0f, 210.0f, 28.0f, 16.0f);
}

TEST (VisualiserHitTest, OffsetBeforeLengthBeforeLane)
{
    // Three overlapping boxes: wherever they overlap, the earlier one wins.
    const juce::Rectangle<float> offsetBox { 0, 0, 20, 20 }, lengthBox { 10, 10, 20, 20 }, lane { 0, 0, 100, 100 };

    struct Case { float x, y; VisualiserZone zone; };
    const Case cases[] = { { 15, 15, VisualiserZone::offset },  // in all three
                           { 25, 25, VisualiserZone::length },  // length and lane
                           { 5, 25, VisualiserZone::amount },
                           { 0, 0, VisualiserZone::offset },    // left and top edges belong to a box
                           { 20, 5, VisualiserZone::amount },   // its right edge does not
                           { 100, 50, VisualiserZone::none },   // nor the lane's
                           { 50, 100, VisualiserZone::none } };

    for (const auto& c : cases)
        EXPECT_EQ (hitTestVisualiser ({ c.x, c.y }, offsetBox, lengthBox, lane), c.zone) << c.x << ", " << c.y;
}

TEST (VisualiserHitTest, OffsetHandleReachesIntoTheLane)
{
    // Chains the functions in the order they depend on each other: layout, rail, handle points,
    // then hit boxes.
    const auto layout = computeVisualiserLayout (736.0f, 252.0f);
    const auto rail = computeRailGeometry (layout.rail);
    const auto offsetBox = offsetHandleHitBox (rail, offsetHandlePoint (rail, 0.0f, 50.0f));
    const auto lengthBox = lengthHandleHitBox (rail, lengthHandlePoint (rail, 3, 5));

    // The Offset box spans y 210..226; the lane ends at 220.
    EXPECT_TRUE (layout.lane.contains (juce::Point<float> (368.0f, 215.0f)));
    // y 215 is inside both the lane and the Offset box, so only the test order decides. The next
    // two points miss the box, one above its top at 210 and one right of its edge at 382, and fall
    // through to the lane.
    EXPECT_EQ (hitTestVisualiser ({ 368.0f, 215.0f }, offsetBox, lengthBox, layout.lane), VisualiserZone::offset);
    EXPECT_EQ (hitTestVisualiser ({ 368.0f, 205.0f }, offsetBox, lengthBox, layout.lane), VisualiserZone::amount);
    EXPECT_EQ (hitTestVisualiser ({ 400.0f, 215.0f }, offsetBox, lengthBox, layout.lane), VisualiserZone::amount);
    EXPECT_EQ (hitTestVisualiser ({ 509.0f, 235.0f }, offsetBox, lengthBox, layout.lane), VisualiserZone::length);
    // On the rail but away from both handles, and below the lane, so nothing is hit.
    EXPECT_EQ (hitTestVisualiser ({ 200.0f, 235.0f }, offsetBox, lengthBox, layout.lane), VisualiserZone::none);
}

TEST (VisualiserDragTooltip, FlipsAtTheEdges)
{
    struct Case { float mx, my, w, h, componentW, componentH, x, y; const char* why; };
    // The usual place is 12 px right of the mouse with the box's bottom 28 px above it: 150 - 28 -
    // 34 = 88. At x 700 the box would end at 792, so it flips to 700 - 12 - 80 = 608. At y 40 it
    // would start at -22, so it goes 12 px below the mouse, at 52. In the 100 px high component
    // that lower place ends at 96, past the inner bottom of 94, and moves up to 60.
    const Case cases[] = {
        { 300, 150, 80, 34, 736, 252, 312, 88, "above right of the mouse" },
        { 700, 150, 80, 34, 736, 252, 608, 88, "flipped left at the right edge" },
        { 300, 40, 80, 34, 736, 252, 312, 52, "flipped below at the top" },
        { 300, 50, 80, 34, 736, 100, 312, 60, "below, then pushed up to the inner bottom" },
        { 50, 150, 80, 22, 100, 252, 6, 100, "flipped left, then held at the inner left" },
    };

    for (const auto& c : cases)
    {
        const auto box = placeDragTooltip ({ c.mx, c.my }, c.w, c.h, c.componentW, c.componentH);
        EXPECT_FLOAT_EQ (box.getX(), c.x) << c.why;
        EXPECT_FLOAT_EQ (box.getY(), c.y) << c.why;
        EXPECT_FLOAT_EQ (box.getWidth(), c.w) << c.why;
        EXPECT_FLOAT_EQ (box.getHeight(), c.h) << c.why;
    }
}

TEST (VisualiserDragTooltip, NeverLeavesTheInnerLeftOrBottom)
{
    // The sweep starts and ends outside the component, as a drag can carry the mouse past its
    // edges.
    for (float width : { 72.0f, 120.0f, 300.0f })
        for (float height : { 22.0f, 34.0f })
            for (float mx = -20.0f; mx <= 760.0f; mx += 7.0f)
                for (float my = -20.0f; my <= 280.0f; my += 7.0f)
                {
                    const auto box = placeDragTooltip ({ mx, my }, width, height, 736.0f, 252.0f);
                    // ASSERT rather than EXPECT ends the test at the first bad position instead of
                    // reporting thousands.
                    ASSERT_GE (box.getX(), 6.0f) << mx << ", " << my;
                    ASSERT_LE (box.getBottom(), 246.0f + 1.0e-3f) << mx << ", " << my;
                }

    EXPECT_FLOAT_EQ (dragTooltipWidth (20.0f, 0.0f), 72.0f);
    // The wider of the two widths decides, plus 18 px: 70 + 18 = 88. For 20 that would be 38, so
    // the floor of 72 applies.
    EXPECT_FLOAT_EQ (dragTooltipWidth (60.0f, 70.0f), 88.0f);
}

TEST (VisualiserValueBubble, StaysInsideTheRail)
{
    const juce::Rectangle<float> rail { 12.0f, 220.0f, 712.0f, 22.0f };

    // Centred on x when there is room. The inner edges lie 6 px inside the rail, at 18 and 718, so
    // a 40 px bubble can start no further right than 678.
    EXPECT_FLOAT_EQ (placeValueBubbleX (rail, 300.0f, 40.0f), 280.0f);
    EXPECT_FLOAT_EQ (placeValueBubbleX (rail, 20.0f, 40.0f), 18.0f);   // pushed right to the inner left edge
    EXPECT_FLOAT_EQ (placeValueBubbleX (rail, 715.0f, 40.0f), 678.0f); // ends at the inner right edge
}
