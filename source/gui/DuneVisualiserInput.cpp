// Mouse, keyboard and focus handling of the duck-lane display: the lane sets Amount, the rail
// handles set Length and Offset. Each drag is one gesture; Escape or a focus loss puts the
// value back where the drag started.

#include "DuneVisualiser.h"

#include "VisualiserDragMaths.h"

namespace embervault::gui
{
namespace
{
    /** The parameter a drag in this zone changes (the zone is not none). */
    VisualiserTarget targetOf (VisualiserZone zone) noexcept
    {
        return zone == VisualiserZone::length ? VisualiserTarget::length
             : zone == VisualiserZone::offset ? VisualiserTarget::offset
                                              : VisualiserTarget::amount;
    }
} // namespace

VisualiserZone DuneVisualiser::zoneAt (juce::Point<float> p) const noexcept
{
    // The boxes follow the shown values, so during a drag the dragged handle is hit where it is
    // drawn, not where the state has it.
    const auto handles = computeHandles();
    return hitTestVisualiser (p, handles.offsetBox, handles.lengthBox, getLayout().lane);
}

void DuneVisualiser::setCursorFor (VisualiserZone zone)
{
    switch (zone)
    {
        case VisualiserZone::amount: setMouseCursor (juce::MouseCursor::UpDownResizeCursor); break;
        case VisualiserZone::length:
        case VisualiserZone::offset: setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); break;
        case VisualiserZone::none:   setMouseCursor (juce::MouseCursor::NormalCursor); break;
    }
}

void DuneVisualiser::applyHoverLook (VisualiserZone zone)
{
    // The lane has no highlight of its own: over it, only the cursor changes.
    highlight = zone == VisualiserZone::length ? Highlight::lengthHover
              : zone == VisualiserZone::offset ? Highlight::offsetHover
                                               : Highlight::none;
    setCursorFor (zone);
}

void DuneVisualiser::sendGestureStart (VisualiserTarget target)
{
    // Calling an empty std::function throws, so all three senders check first.
    if (onGestureStart)
        onGestureStart ((int) target);
}

void DuneVisualiser::sendValue (VisualiserTarget target, float value)
{
    if (onValueChange)
        onValueChange ((int) target, value);
}

void DuneVisualiser::sendGestureEnd (VisualiserTarget target)
{
    if (onGestureEnd)
        onGestureEnd ((int) target);
}

void DuneVisualiser::mouseMove (const juce::MouseEvent& e)
{
    const auto zone = zoneAt (e.position);

    if (zone == hoverZone)
        return;

    hoverZone = zone;

    // While a drag runs, the highlight and cursor are the drag's; mouseUp sets them afresh for the
    // zone under the pointer.
    if (! isDragging())
        applyHoverLook (zone);

    repaint();
}

void DuneVisualiser::mouseExit (const juce::MouseEvent&)
{
    // A drag may leave the component and go on, so its look has to stay.
    if (isDragging() || hoverZone == VisualiserZone::none)
        return;

    hoverZone = VisualiserZone::none;
    highlight = Highlight::none;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void DuneVisualiser::mouseDown (const juce::MouseEvent& e)
{
    // JUCE expects a component to be showing when it takes the focus. The focus brings Escape to
    // keyPressed, and losing it ends the drag through focusLost.
    if (isShowing())
        grabKeyboardFocus();

    // Hit-tested before a running drag is cancelled: the handles are where the user saw them.
    const auto zone = zoneAt (e.position);

    // Ends the gesture still open, so that starts and ends stay paired. It has to come before the
    // next line, because cancelDrag resets both zones.
    if (isDragging())
        cancelDrag();

    dragZone = hoverZone = zone;
    moved = false;
    lastMousePosition = e.position;
    startX = e.position.x;

    switch (zone)
    {
        case VisualiserZone::amount:
            // The state carries the resulting floor and the mix, not Amount itself, so the value
            // to go back to is worked out from them. It must be taken before the first drag step
            // changes the depth.
            startAmount = amountForFloorDb (state.floorDb, state.mix);
            sendGestureStart (VisualiserTarget::amount);
            amountDragStep (e.position); // a click sets the depth at once
            break;

        case VisualiserZone::length:
            highlight = Highlight::lengthDrag;
            // Index 7 of five choices becomes 4; with no choices the upper limit is 0, not −1.
            startLengthIndex = currentLengthIndex = juce::jlimit (0, juce::jmax (numLengthChoices(), 1) - 1, state.lengthIndex);
            sendGestureStart (VisualiserTarget::length);
            break;

        case VisualiserZone::offset:
        {
            highlight = Highlight::offsetDrag;
            const auto range = effectiveOffsetRange (state.offsetRangeMs);
            // The start lies within the range even if the state's offset does not. Nothing is sent
            // yet, so a plain click on the handle leaves the parameter alone.
            startOffset = currentOffset = std::isfinite (state.offsetMs) ? juce::jlimit (-range, range, state.offsetMs) : 0.0f;
            sendGestureStart (VisualiserTarget::offset);
            break;
        }

        case VisualiserZone::none:
            break;
    }

    setCursorFor (dragZone);
    repaint();
}

// Amount follows the pointer's height in the lane, not its distance from the press, so neither the
// drag threshold nor Shift plays a part here.
void DuneVisualiser::amountDragStep (juce::Point<float> position)
{
    // No repaint: the new depth comes back through the next state.
    sendValue (VisualiserTarget::amount, amountForLanePosition (position.y, getLayout().lane, state.mix));
}

void DuneVisualiser::mouseDrag (const juce::MouseEvent& e)
{
    const auto fine = e.mods.isShiftDown();

    switch (dragZone)
    {
        case VisualiserZone::amount:
            amountDragStep (e.position);
            return;

        case VisualiserZone::length:
        case VisualiserZone::offset:
            break;

        case VisualiserZone::none:
            return;
    }

    lastMousePosition = e.position;
    // Measured from the press, not from the last event: values are worked out from the start value
    // and the whole distance, so rounding to steps does not add up.
    const auto dx = e.position.x - startX;

    // The threshold applies once per drag. After that, moving back close to the press still
    // changes the value, so the start value can be reached again.
    if (! moved)
    {
        if (std::abs (dx) < visualiserDragThresholdPx)
            return;

        moved = true;
    }

    if (dragZone == VisualiserZone::length)
    {
        const auto index = lengthIndexForDrag (startLengthIndex, dx, fine, numLengthChoices());

        if (index != currentLengthIndex)
        {
            // Stored before the callback, so that anything it triggers already sees the new index
            // through shownLengthIndex.
            currentLengthIndex = index;
            sendValue (VisualiserTarget::length, (float) index);
        }
    }
    else
    {
        const auto span = computeRailGeometry (getLayout().rail).offsetSpan;
        const auto value = offsetForDrag (startOffset, dx, fine, state.offsetRangeMs, span, state.offsetStepMs);

        // Sends only real changes; a difference up to 0.0001 counts as the same offset.
        if (std::abs (value - currentOffset) > 1.0e-4f)
        {
            currentOffset = value;
            sendValue (VisualiserTarget::offset, value);
        }
    }

    repaint();
}

void DuneVisualiser::mouseUp (const juce::MouseEvent& e)
{
    // Must come before dragZone is cleared, since the zone names the target. After Escape the zone
    // is already none, so releasing the button sends no second end.
    if (isDragging())
        sendGestureEnd (targetOf (dragZone));

    moved = false;
    dragZone = VisualiserZone::none;

    // The handles are back at the state's values, so the release point is hit-tested afresh.
    hoverZone = zoneAt (e.position);
    applyHoverLook (hoverZone);
    repaint();
}

void DuneVisualiser::cancelDrag()
{
    if (dragZone == VisualiserZone::length)
    {
        // Sent back only if the drag changed it, and before the gesture ends, so that the restored
        // value belongs to the same gesture.
        if (currentLengthIndex != startLengthIndex)
            sendValue (VisualiserTarget::length, (float) startLengthIndex);

        sendGestureEnd (VisualiserTarget::length);
    }
    else if (dragZone == VisualiserZone::offset)
    {
        if (std::abs (currentOffset - startOffset) > 1.0e-4f)
            sendValue (VisualiserTarget::offset, startOffset);

        sendGestureEnd (VisualiserTarget::offset);
    }
    else if (dragZone == VisualiserZone::amount)
    {
        // Sent without a comparison, because the press itself has already set a new depth.
        sendValue (VisualiserTarget::amount, startAmount);
        sendGestureEnd (VisualiserTarget::amount);
    }

    moved = false;
    // With dragZone at none, mouseDrag ignores further movement of a button still held down. The
    // next mouseMove or mouseUp finds the hover zone again.
    hoverZone = dragZone = VisualiserZone::none;
    highlight = Highlight::none;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

bool DuneVisualiser::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Escape is taken only while a drag runs; otherwise false is returned and the key passes on to
    // the parent components.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && isDragging()
        && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        cancelDrag();
        return true;
    }

    return false;
}

void DuneVisualiser::focusLost (FocusChangeType)
{
    // Without the focus Escape would no longer arrive here, so the drag is undone rather than left
    // open.
    if (isDragging())
        cancelDrag();
}
} // namespace embervault::gui
