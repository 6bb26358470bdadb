// Drags on the duck-lane display, driven through its mouse and key handlers with synthesised
// events; every test compares the exact sequence of gesture callbacks.

#include "gui/DuneVisualiser.h"
#include "gui/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace embervault::gui;

namespace
{
// Drives a DuneVisualiser through synthesised mouse and key events and checks which gesture
// callbacks come out. The fixture wires the three callbacks to one list, so the order between
// starts, changes and ends is tested as well as the values. A test sets the state, sends down,
// drag and up at positions computed from the layout, then hands the expected list to expectCalls,
// which also empties the record for the next step. Callbacks are only recorded, never written back
// to the state, so a new drag starts from the last state that was set.
struct Call
{
    enum Kind { start, change, end } kind;
    int target;
    float value = 0.0f;
};

// Lets describe() print the recorded calls in failure messages, for example "change(1, 2)". The
// value appears only for a change, since start and end carry none.
std::ostream& operator<< (std::ostream& os, const Call& c)
{
    // Indexed by kind, so the order must match the Kind enum.
    static const char* names[] = { "start", "change", "end" };
    os << names[c.kind] << "(" << c.target;
    if (c.kind == Call::change)
        os << ", " << c.value;
    return os << ")";
}

// The callbacks report their target as a plain int, so the enum values are cast once here for
// comparison.
constexpr int amountTarget = (int) VisualiserTarget::amount;
constexpr int lengthTarget = (int) VisualiserTarget::length;
constexpr int offsetTarget = (int) VisualiserTarget::offset;

class VisualiserInteraction : public ::testing::Test
{
protected:
    VisualiserInteraction()
    {
        // The lane's bottom edge is at y 220. The positions used in the tests are worked out from
        // this size, so changing it means redoing laneY, lengthHandleX and the literal
        // coordinates.
        visualiser.setSize (736, 252); // lane (12, 131.12, 712, 88.88); rail track 86..650 at y 228
        visualiser.onGestureStart = [this] (int t) { calls.push_back ({ Call::start, t }); };
        visualiser.onValueChange = [this] (int t, float v) { calls.push_back ({ Call::change, t, v }); };
        visualiser.onGestureEnd = [this] (int t) { calls.push_back ({ Call::end, t }); };
    }

    // Builds an event as the component would receive it, with positions in its own coordinates.
    // The press position comes from the last down(), so a handler can measure the distance
    // dragged. The const_casts are needed because this method is const while MouseEvent takes
    // non-const component pointers.
    juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys mods = {}) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 const_cast<DuneVisualiser*> (&visualiser), const_cast<DuneVisualiser*> (&visualiser),
                                 now, downPosition, now, 1, false);
    }

    // Stores the press position before building the event, so the press itself reports zero
    // distance and later drags measure from here.
    void down (juce::Point<float> p)
    {
        downPosition = p;
        visualiser.mouseDown (event (p, juce::ModifierKeys::leftButtonModifier));
    }

    // Drags always hold the left button; shift is added on top to ask for the finer movement.
    void drag (juce::Point<float> p, bool shift = false)
    {
        visualiser.mouseDrag (event (p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                                            | (shift ? juce::ModifierKeys::shiftModifier : 0))));
    }

    void up (juce::Point<float> p) { visualiser.mouseUp (event (p)); }
    void move (juce::Point<float> p) { visualiser.mouseMove (event (p)); }

    // Edits a copy of the current state and sets it back, so a test changes only the fields it
    // names and keeps the rest.
    void setState (std::function<void (VisualiserState&)> change)
    {
        auto s = visualiser.getState();
        change (s);
        visualiser.setState (s);
    }

    // Compares everything recorded since the last successful check, then clears it. An empty list
    // therefore asserts that nothing was sent in between.
    void expectCalls (std::vector<Call> expected)
    {
        // A different count leaves this helper at once, which keeps the loop below from indexing
        // past the end of calls. The recorded calls are then not cleared.
        ASSERT_EQ (calls.size(), expected.size()) << describe();

        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (calls[i].kind, expected[i].kind) << "call " << i << ": " << describe();
            EXPECT_EQ (calls[i].target, expected[i].target) << "call " << i << ": " << describe();

            // Start and end calls hold the default 0, so only changes have a value worth
            // comparing. The tolerance absorbs float rounding in the pixel and decibel
            // conversions.
            if (expected[i].kind == Call::change)
                EXPECT_NEAR (calls[i].value, expected[i].value, 1.0e-4f) << "call " << i << ": " << describe();
        }

        calls.clear();
    }

    std::string describe() const
    {
        std::ostringstream os;
        for (auto& c : calls)
            os << c << " ";
        return os.str();
    }

    // Maps a fraction of the lane's height to y: 0 is the top at 131.12, 1 the bottom at 220. The
    // expected values take the full height as 48 dB.
    static float laneY (float fraction) { return 131.12f + 88.88f * fraction; }
    // Five length choices spread over the 564 px track leave four gaps of 141 px, so index 0 is at
    // 86, 2 at 368 and 4 at 650. It does not hold after setLengthChoices changes the count.
    static float lengthHandleX (int index) { return 86.0f + 141.0f * (float) index; }

    DuneVisualiser visualiser { Palette::accent, Palette::input, Palette::output };
    std::vector<Call> calls;
    juce::Point<float> downPosition;
};
} // namespace

TEST_F (VisualiserInteraction, ClickInTheLaneSetsAmountAtOnceAndEndsOnRelease)
{
    down ({ 200.0f, laneY (0.5f) }); // half way down: -24 dB
    // Amount is one minus the linear gain at the pointer: -24 dB is a gain of about 0.063, so
    // Amount is about 0.937. The state's Mix is 1 here, so no further scaling shows.
    const auto expected = 1.0f - std::pow (10.0f, -24.0f / 20.0f);
    expectCalls ({ { Call::start, amountTarget }, { Call::change, amountTarget, expected } });
    EXPECT_EQ (visualiser.getDragZone(), VisualiserZone::amount);
    EXPECT_TRUE (visualiser.getMouseCursor() == juce::MouseCursor::UpDownResizeCursor);

    // Every drag event sends a value, with no threshold; the lane's edges clamp.
    drag ({ 200.0f, laneY (0.5f) + 1.0f });
    drag ({ 200.0f, 0.0f });
    drag ({ 200.0f, 400.0f });
    up ({ 200.0f, 400.0f });
    // One pixel further down is about -24.54 dB, or 0.941. Above the lane clamps to 0 dB and
    // Amount 0; below it clamps to -48 dB and about 0.996, so a drag in the lane alone stops short
    // of 1 at full Mix.
    expectCalls ({ { Call::change, amountTarget, 1.0f - std::pow (10.0f, -48.0f * (0.5f + 1.0f / 88.88f) / 20.0f) },
                   { Call::change, amountTarget, 0.0f },
                   { Call::change, amountTarget, 1.0f - std::pow (10.0f, -48.0f / 20.0f) },
                   { Call::end, amountTarget } });
    EXPECT_FALSE (visualiser.isDragging());
}

TEST_F (VisualiserInteraction, AmountDividesByMixWithAFloorOfFivePercent)
{
    // 0.5 % down the lane is -0.24 dB: 2.7 % of effective depth.
    const auto y = laneY (0.005f);
    // Kept this small so that the quotient stays under 1 even at the floor: 0.0273 / 0.05 is about
    // 0.545, and the cases test the division rather than the upper limit.
    const auto depth = 1.0f - std::pow (10.0f, -0.24f / 20.0f);

    struct Case { float mix, amount; };
    const Case cases[] = { { 1.0f, depth }, { 0.5f, depth / 0.5f }, { 0.0f, depth / 0.05f }, { 0.01f, depth / 0.05f } };

    for (const auto& c : cases)
    {
        setState ([&] (VisualiserState& s) { s.mix = c.mix; });
        down ({ 300.0f, y });
        up ({ 300.0f, y });
        expectCalls ({ { Call::start, amountTarget }, { Call::change, amountTarget, c.amount }, { Call::end, amountTarget } });
    }

    // With Mix 0 a small drag already reaches Amount 1.
    down ({ 300.0f, laneY (0.02f) });
    up ({ 300.0f, laneY (0.02f) });
    // The loop leaves Mix at 0.01, which divides by the same 0.05 floor as 0. Here -0.96 dB gives
    // a depth of about 0.105, and 0.105 / 0.05 = 2.09 is limited to 1.
    expectCalls ({ { Call::start, amountTarget }, { Call::change, amountTarget, 1.0f }, { Call::end, amountTarget } });
}

// The gesture opens on the press, before it is known whether the pointer will move. An end must
// follow even when no value was sent, or the receiver would be left with an open gesture.
TEST_F (VisualiserInteraction, LengthBelowTheThresholdSendsNothingButEndsTheGesture)
{
    down ({ lengthHandleX (3), 234.0f });
    EXPECT_EQ (visualiser.getHighlight(), DuneVisualiser::Highlight::lengthDrag);
    drag ({ lengthHandleX (3) + 3.9f, 234.0f });
    drag ({ lengthHandleX (3) - 3.0f, 234.0f });
    up ({ lengthHandleX (3) - 3.0f, 234.0f });
    expectCalls ({ { Call::start, lengthTarget }, { Call::end, lengthTarget } });
}

TEST_F (VisualiserInteraction, LengthStepsEvery46PixelsOr115WithShiftAndClamps)
{
    setState ([] (VisualiserState& s) { s.lengthIndex = 1; });
    const auto x0 = lengthHandleX (1);

    down ({ x0, 234.0f });
    // Steps count from the press position, not from the previous event, so jumping about cannot
    // accumulate error. From index 1, 60 px is still one step and sends nothing new, while 500 px
    // is ten steps and clamps to 4; 900 px gives 4 again and is not repeated.
    for (float dx : { 45.0f, 46.0f, 60.0f, 92.0f, 91.0f, 500.0f, 900.0f, -200.0f, -45.0f })
        drag ({ x0 + dx, 234.0f });
    up ({ x0 - 45.0f, 234.0f });

    expectCalls ({ { Call::start, lengthTarget },
                   { Call::change, lengthTarget, 2.0f },   // 46 px
                   { Call::change, lengthTarget, 3.0f },   // 92 px
                   { Call::change, lengthTarget, 2.0f },   // back to 91 px
                   { Call::change, lengthTarget, 4.0f },   // far right: clamped, sent once
                   { Call::change, lengthTarget, 0.0f },   // far left: clamped
                   { Call::change, lengthTarget, 1.0f },   // -45 px truncates to no step
                   { Call::end, lengthTarget } });

    down ({ x0, 234.0f });
    // With shift, 114 px is still short of the first step and 229 px short of the second, so only
    // 115 and 230 send a value.
    for (float dx : { 114.0f, 115.0f, 229.0f, 230.0f })
        drag ({ x0 + dx, 234.0f }, true);
    up ({ x0 + 230.0f, 234.0f });

    expectCalls ({ { Call::start, lengthTarget }, { Call::change, lengthTarget, 2.0f }, { Call::change, lengthTarget, 3.0f },
                   { Call::end, lengthTarget } });
}

TEST_F (VisualiserInteraction, OffsetFollowsTheSpanOnTheStepGridWithinRange)
{
    // Wide rail: 62 px span for the 50 ms half-range; the handle sits at the track centre, 368.
    down ({ 368.0f, 222.0f });
    EXPECT_EQ (visualiser.getHighlight(), DuneVisualiser::Highlight::offsetDrag);
    drag ({ 368.0f + 3.0f, 222.0f });   // under the threshold
    drag ({ 368.0f + 62.0f, 222.0f });  // full half-range
    drag ({ 368.0f + 100.0f, 222.0f }); // clamped at 50: unchanged, not sent
    drag ({ 368.0f + 5.0f, 222.0f });   // 4.03 ms lands on 4.0
    // The full span to the left from the press position, giving the other end of the range, -50
    // ms.
    drag ({ 368.0f - 62.0f, 222.0f });
    up ({ 368.0f - 62.0f, 222.0f });

    expectCalls ({ { Call::start, offsetTarget }, { Call::change, offsetTarget, 50.0f }, { Call::change, offsetTarget, 4.0f },
                   { Call::change, offsetTarget, -50.0f }, { Call::end, offsetTarget } });

    // Shift: 62 px give 15 % of the half-range.
    down ({ 368.0f, 222.0f });
    // Starts from 0 again although the previous drag ended at -50, because the state was never
    // updated from the callbacks. The result is 0.15 * 50 = 7.5 ms.
    drag ({ 368.0f + 62.0f, 222.0f }, true);
    up ({ 368.0f + 62.0f, 222.0f });
    expectCalls ({ { Call::start, offsetTarget }, { Call::change, offsetTarget, 7.5f }, { Call::end, offsetTarget } });
}

TEST_F (VisualiserInteraction, OffsetValuesAlwaysLandOnTheGridAndInRange)
{
    setState ([] (VisualiserState& s) { s.offsetMs = 12.3f; });
    // The handle moves 62 px per 50 ms, so 12.3 ms puts it about 15.3 px right of the centre. The
    // press must land on it for the drag to be an Offset drag.
    const auto handleX = 368.0f + 12.3f / 50.0f * 62.0f;

    for (bool shift : { false, true })
    {
        down ({ handleX, 222.0f });

        // The 1.7 px step is about 1.37 ms, or 0.2 ms with shift, so raw values mostly fall
        // between grid points. Without shift the sweep runs far past both limits; with shift it
        // passes only the upper one, from about -36 to 60.7 ms before clamping.
        for (float dx = -400.0f; dx <= 400.0f; dx += 1.7f)
            drag ({ handleX + dx, 222.0f }, shift);

        up ({ handleX, 222.0f });
        // Guards against a sweep that sends almost nothing, in which case the loop below would
        // pass without checking any values.
        ASSERT_GT (calls.size(), 10u);

        for (const auto& c : calls)
        {
            if (c.kind != Call::change)
                continue;

            EXPECT_LE (std::abs (c.value), 50.0f);
            // The grid is 0.1 ms, so ten times the value must be a whole number, give or take
            // float rounding.
            EXPECT_NEAR (c.value * 10.0f, std::round (c.value * 10.0f), 1.0e-3f) << c.value;
        }

        calls.clear();
    }
}

TEST_F (VisualiserInteraction, EscapeDuringADragRestoresAndEnds)
{
    // A floor of 20 * log10(0.5), about -6.02 dB, is a gain of 0.5 and so a depth of 0.5. That
    // makes the Amount to be restored easy to state.
    setState ([] (VisualiserState& s) { s.floorDb = 20.0f * std::log10 (0.5f); s.lengthIndex = 2; s.offsetMs = -10.0f; });

    // Amount: the start value is recovered from the depth (Amount 0.5 at Mix 1).
    down ({ 200.0f, laneY (0.9f) });
    EXPECT_TRUE (visualiser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    expectCalls ({ { Call::start, amountTarget }, { Call::change, amountTarget, 1.0f - std::pow (10.0f, -48.0f * 0.9f / 20.0f) },
                   { Call::change, amountTarget, 0.5f }, { Call::end, amountTarget } });
    EXPECT_FALSE (visualiser.isDragging());
    // The hover is cleared although the pointer is still over the lane; it is not worked out again
    // from the last position.
    EXPECT_EQ (visualiser.getHoverZone(), VisualiserZone::none);
    EXPECT_TRUE (visualiser.getMouseCursor() == juce::MouseCursor::NormalCursor);

    // Releasing after a cancel sends nothing more.
    up ({ 200.0f, laneY (0.9f) });
    expectCalls ({});

    // Length: restores the start index, then ends.
    down ({ lengthHandleX (2), 234.0f });
    drag ({ lengthHandleX (2) + 50.0f, 234.0f });
    EXPECT_TRUE (visualiser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    expectCalls ({ { Call::start, lengthTarget }, { Call::change, lengthTarget, 3.0f }, { Call::change, lengthTarget, 2.0f },
                   { Call::end, lengthTarget } });

    // Offset never moved: nothing to restore, the gesture still ends.
    const auto offsetX = 368.0f - 10.0f / 50.0f * 62.0f;
    down ({ offsetX, 222.0f });
    drag ({ offsetX + 2.0f, 222.0f });
    // Losing the focus ends a drag the same way as escape does. Two pixels is under the threshold,
    // so no value was sent and none has to be taken back.
    visualiser.focusLost (juce::Component::focusChangedByMouseClick);
    expectCalls ({ { Call::start, offsetTarget }, { Call::end, offsetTarget } });

    // Offset moved, then focus lost: restored.
    down ({ offsetX, 222.0f });
    // 31 px is half the span, or 25 ms, which takes -10 to 15. The cancel then sends the start
    // value before the end, so the restore still belongs to the gesture.
    drag ({ offsetX + 31.0f, 222.0f });
    visualiser.focusLost (juce::Component::focusChangedByMouseClick);
    expectCalls ({ { Call::start, offsetTarget }, { Call::change, offsetTarget, 15.0f }, { Call::change, offsetTarget, -10.0f },
                   { Call::end, offsetTarget } });
}

// A false return tells the caller that the key was not used, leaving it free for other handlers.
// Only a plain escape during a drag is consumed; shift with escape and return leave the drag
// running, as the change to index 4 and the normal end show.
TEST_F (VisualiserInteraction, EscapeAtRestOrWithModifiersIsPassedOn)
{
    EXPECT_FALSE (visualiser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

    down ({ lengthHandleX (3), 234.0f });
    drag ({ lengthHandleX (3) + 50.0f, 234.0f });
    EXPECT_FALSE (visualiser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (visualiser.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (visualiser.isDragging());
    up ({ lengthHandleX (3) + 50.0f, 234.0f });

    expectCalls ({ { Call::start, lengthTarget }, { Call::change, lengthTarget, 4.0f }, { Call::end, lengthTarget } });
    EXPECT_FALSE (visualiser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    expectCalls ({});
}

// A second press without a release must first close the open gesture: Length goes back to 3 and
// ends before Amount starts. Otherwise the first start would have no matching end. The press on
// the lane's top edge counts as inside it and gives Amount 0.
TEST_F (VisualiserInteraction, MouseDownDuringADragCancelsItFirst)
{
    down ({ lengthHandleX (3), 234.0f });
    drag ({ lengthHandleX (3) - 50.0f, 234.0f });
    down ({ 200.0f, laneY (0.0f) });

    expectCalls ({ { Call::start, lengthTarget }, { Call::change, lengthTarget, 2.0f }, { Call::change, lengthTarget, 3.0f },
                   { Call::end, lengthTarget }, { Call::start, amountTarget }, { Call::change, amountTarget, 0.0f } });
    EXPECT_EQ (visualiser.getDragZone(), VisualiserZone::amount);
}

TEST_F (VisualiserInteraction, ReleasingOverAnotherZoneShowsItsHover)
{
    // Length drag released over the lane: the lane's hover, not the Length emphasis.
    down ({ lengthHandleX (3), 234.0f });
    move ({ 200.0f, laneY (0.5f) }); // hover during a drag changes neither cursor nor emphasis
    EXPECT_EQ (visualiser.getHighlight(), DuneVisualiser::Highlight::lengthDrag);
    EXPECT_TRUE (visualiser.getMouseCursor() == juce::MouseCursor::LeftRightResizeCursor);
    // The release position decides the new hover. The lane has a hover zone and a cursor but no
    // highlight of its own, hence none below.
    up ({ 200.0f, laneY (0.5f) });
    EXPECT_EQ (visualiser.getHoverZone(), VisualiserZone::amount);
    EXPECT_EQ (visualiser.getHighlight(), DuneVisualiser::Highlight::none);
    EXPECT_TRUE (visualiser.getMouseCursor() == juce::MouseCursor::UpDownResizeCursor);

    // Amount drag released over the Offset handle.
    down ({ 200.0f, laneY (0.5f) });
    up ({ 368.0f, 224.0f });
    EXPECT_EQ (visualiser.getHoverZone(), VisualiserZone::offset);
    EXPECT_EQ (visualiser.getHighlight(), DuneVisualiser::Highlight::offsetHover);
    EXPECT_TRUE (visualiser.getMouseCursor() == juce::MouseCursor::LeftRightResizeCursor);

    // Released outside every zone.
    down ({ lengthHandleX (3), 234.0f });
    // Left of the track and below the lane, so no zone claims the point.
    up ({ 40.0f, 240.0f });
    EXPECT_EQ (visualiser.getHoverZone(), VisualiserZone::none);
    EXPECT_TRUE (visualiser.getMouseCursor() == juce::MouseCursor::NormalCursor);
}

TEST_F (VisualiserInteraction, HoverFollowsTheMouseAndIdleChangesClearIt)
{
    move ({ lengthHandleX (3), 234.0f });
    EXPECT_EQ (visualiser.getHighlight(), DuneVisualiser::Highlight::lengthHover);
    move ({ 368.0f, 215.0f }); // inside the lane, but the Offset box wins
    EXPECT_EQ (visualiser.getHoverZone(), VisualiserZone::offset);
    EXPECT_EQ (visualiser.getHighlight(), DuneVisualiser::Highlight::offsetHover);
    move ({ 200.0f, laneY (0.3f) });
    EXPECT_EQ (visualiser.getHoverZone(), VisualiserZone::amount);
    EXPECT_EQ (visualiser.getHighlight(), DuneVisualiser::Highlight::none);

    setState ([] (VisualiserState& s) { s.idle = true; });
    EXPECT_EQ (visualiser.getHoverZone(), VisualiserZone::none);

    move ({ lengthHandleX (3), 234.0f });
    visualiser.mouseExit (event ({ -5.0f, -5.0f }));
    EXPECT_EQ (visualiser.getHoverZone(), VisualiserZone::none);
    EXPECT_EQ (visualiser.getHighlight(), DuneVisualiser::Highlight::none);
    // Covers the whole test: moving, leaving and going idle must not open a gesture.
    EXPECT_TRUE (calls.empty());
}

TEST_F (VisualiserInteraction, ASingleLengthChoiceSitsInTheMiddleAndNeverChanges)
{
    juce::StringArray names { "1/4" };
    juce::Array<float> beats { 1.0f };
    visualiser.setLengthChoices (names, beats);

    // One choice: the handle sits at the middle of the track whatever the state's index.
    down ({ 368.0f, 234.0f });
    EXPECT_EQ (visualiser.getDragZone(), VisualiserZone::length);
    // 200 px would be four steps with more choices, but a single choice clamps every index to the
    // same one, so no change is sent in either direction.
    drag ({ 368.0f + 200.0f, 234.0f });
    drag ({ 368.0f - 200.0f, 234.0f });
    up ({ 368.0f - 200.0f, 234.0f });
    expectCalls ({ { Call::start, lengthTarget }, { Call::end, lengthTarget } });
}

// The zone is chosen on the press alone, so a drag that begins outside cannot become a gesture
// later, and the release has nothing to end.
TEST_F (VisualiserInteraction, ClickOutsideEveryZoneSendsNothing)
{
    down ({ 40.0f, 240.0f });
    drag ({ 200.0f, 240.0f });
    up ({ 200.0f, 240.0f });
    EXPECT_TRUE (calls.empty());
}
