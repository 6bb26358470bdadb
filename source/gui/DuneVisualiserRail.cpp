// The rail under the display (track, Offset marker, Length handle, value bubbles, the Length
// choices and drag tooltips) and the Amount handle on the lane.

#include "DuneVisualiser.h"

#include "Palette.h"

#include <cmath>

namespace embervault::gui
{
namespace
{
    const juce::String offsetText ("OFFSET");
    const juce::String amountText ("AMOUNT");
} // namespace

// Draws back to front: later steps cover earlier ones, so the Length handle lies over the track
// and the strip of choices. All positions come from one computeHandles() call, which keeps the
// handles, bubbles and track in agreement within a paint. The choices strip and the Length bubble
// exclude each other: a Length drag shows the strip, and the bubble appears only without such a
// drag and while Offset is not emphasised.
void DuneVisualiser::paintRail (juce::Graphics& g, const VisualiserLayout& layout)
{
    const auto handles = computeHandles();
    const auto& rail = handles.rail;
    const auto lengthEmphasised = highlight == Highlight::lengthHover || highlight == Highlight::lengthDrag;
    const auto offsetEmphasised = highlight == Highlight::offsetHover || highlight == Highlight::offsetDrag;
    // Two states are read here. The emphasis flags come from highlight and cover hover as well as
    // drag; these two come from dragZone and gate what belongs to a drag alone, the choices strip
    // and the tooltips.
    const auto lengthDragged = dragZone == VisualiserZone::length;
    const auto offsetDragged = dragZone == VisualiserZone::offset;

    // 1. Track and 2. centre tick (zero offset).
    g.setColour (Palette::textPrimary.withAlpha (0.085f));
    g.drawLine (rail.left, rail.trackY, rail.left + rail.trackWidth, rail.trackY, 1.0f);

    g.setColour (Palette::textPrimary.withAlpha (offsetEmphasised ? 0.42f : 0.18f));
    g.drawLine (rail.centreX, rail.trackY - 8.0f, rail.centreX, rail.trackY + 9.0f, 1.0f);

    // 3. Offset marker: a stem with a triangle pointing up.
    const auto ox = handles.offsetPoint.x;
    const auto oy = handles.offsetPoint.y;
    g.setColour (accent.withAlpha (offsetEmphasised ? 0.94f : 0.46f));
    g.drawLine (ox, oy - 1.0f, ox, oy + 5.0f, offsetEmphasised ? 1.5f : 1.0f);
    fillTriangle (g, trianglePath, ox, oy - 6.0f, oy - 1.0f, 4.5f);

    // 4. Offset bubble, on the side of the marker facing the track's middle.
    if (offsetEmphasised)
        drawValueBubble (g, fonts.bubble, layout.rail, offsetText, ox > rail.trackMiddle() ? ox - 36.0f : ox + 36.0f,
                         rail.trackY - 12.0f, 1.0f, true);

    // 5. The Length choices while Length is dragged.
    if (lengthDragged)
    {
        const auto stripY = rail.trackY - 11.0f;
        const auto n = numLengthChoices();
        // At least one position is drawn, so an empty choice list still shows a single dot.
        const auto positions = juce::jmax (n, 1);

        g.setColour (accent.withAlpha (0.26f));
        g.drawLine (rail.left, stripY, rail.left + rail.trackWidth, stripY, 1.0f);
        g.setFont (fonts.bubble);

        for (int i = 0; i < positions; ++i)
        {
            // Spreads the dots evenly from end to end of the track: with 5 choices, index 1 sits
            // at 1/4 of the width and index 4 at the right end. Fewer than two choices go to the
            // middle, which also keeps n - 1 from dividing by zero.
            const auto x = rail.left + rail.trackWidth * (n < 2 ? 0.5f : (float) i / (float) (n - 1));
            const auto selected = i == currentLengthIndex;

            g.setColour (accent.withAlpha (selected ? 0.95f : 0.42f));
            fillCircle (g, { x, stripY }, selected ? 6.6f : 4.2f);

            g.setColour (Palette::textSecondary.withAlpha (selected ? 0.96f : 0.62f));
            // With no choices the lone dot has index 0 and i < n is false, so it gets a blank
            // label and lengthStripText is not asked for an entry.
            g.drawText (i < n ? lengthStripText (i) : juce::String(),
                        juce::Rectangle<float> (x - 18.0f, rail.trackY - 28.0f, 36.0f, 11.0f).toNearestInt(),
                        juce::Justification::centred, false);
        }
    }

    // 6. Length handle.
    const auto lx = handles.lengthPoint.x;
    const auto ly = handles.lengthPoint.y;
    // This colour also fills the circle in both branches below; the emphasised branch then
    // switches to a fainter one for the short dashes at either side.
    g.setColour (accent.withAlpha (lengthEmphasised ? 0.96f : 0.52f));

    if (lengthEmphasised)
    {
        fillCircle (g, handles.lengthPoint, 8.0f);
        g.setColour (accent.withAlpha (0.48f));
        g.drawLine (lx - 12.0f, ly, lx - 6.0f, ly, 1.2f);
        g.drawLine (lx + 6.0f, ly, lx + 12.0f, ly, 1.2f);
    }
    else
    {
        fillCircle (g, handles.lengthPoint, 5.4f);
    }

    // 7. Length bubble.
    if (! lengthDragged && ! offsetEmphasised)
        drawValueBubble (g, fonts.bubble, layout.rail, lengthBubbleText (shownLengthIndex()),
                         rail.left + 42.0f, rail.trackY - 12.0f, lengthEmphasised ? 1.0f : 0.72f, lengthEmphasised);

    // 8. Drag tooltips.
    if (lengthDragged)
    {
        // An empty list counts as one beat; otherwise the index is clamped into the list before it
        // is used.
        const auto beats = lengthBeats.isEmpty() ? 1.0f
                                                 : lengthBeats[juce::jlimit (0, lengthBeats.size() - 1, currentLengthIndex)];
        // A tempo that is not finite becomes 120, and the clamp keeps the result at 1 or more, so
        // the division below cannot be by zero.
        const auto bpm = juce::jlimit (1.0, 999.0, std::isfinite (state.bpm) ? state.bpm : 120.0);
        // Beats, stretched, to milliseconds: 1 beat at stretch 1 and 120 bpm gives 60 / 120 * 1000
        // = 500 ms.
        const auto ms = (double) beats * (double) state.lengthStretch * 60.0 / bpm * 1000.0;

        drawDragTooltip (g, fonts, (float) getWidth(), (float) getHeight(), lastMousePosition,
                         lengthBubbleText (currentLengthIndex), juce::String (ms, 1) + " ms");
    }
    else if (offsetDragged)
    {
        const auto offset = shownOffset();
        // The plus sign is added by hand for zero and above, while negative numbers bring their
        // own minus: 3 reads "OFFSET +3.0 ms" and -2.5 reads "OFFSET -2.5 ms".
        drawDragTooltip (g, fonts, (float) getWidth(), (float) getHeight(), lastMousePosition,
                         "OFFSET " + juce::String (offset >= 0.0f ? "+" : "") + juce::String (offset, 1) + " ms", {});
    }
}

void DuneVisualiser::paintAmountHandle (juce::Graphics& g, juce::Rectangle<float> lane)
{
    const auto dragged = dragZone == VisualiserZone::amount;
    // Hover counts only while nothing is being dragged, so pulling another handle across the lane
    // does not light this one up.
    const auto hovered = dragZone == VisualiserZone::none && hoverZone == VisualiserZone::amount;

    if (! dragged && ! hovered)
        return;

    const auto strength = dragged ? 1.0f : 0.7f;
    // The handle has a fixed horizontal place, 55% across the lane; only its height carries the
    // value. A lane starting at 10 and 400 wide puts it at 230.
    const auto x = lane.getX() + 0.55f * lane.getWidth();
    const auto y = laneLevelY (lane, state.floorDb);

    g.setColour (accent.withAlpha (0.85f * strength));
    fillCircle (g, { x, y }, 7.0f);
    // The pair of triangles mirrors around y, one above and one below the circle, to show that the
    // handle moves vertically.
    fillTriangle (g, trianglePath, x, y - 9.0f, y - 5.0f, 4.0f);
    fillTriangle (g, trianglePath, x, y + 9.0f, y + 5.0f, 4.0f);

    g.setColour (accent.withAlpha (0.3f * strength));
    // drawHorizontalLine takes a whole pixel row, hence the rounding; the circle and triangles
    // keep the fractional y.
    g.drawHorizontalLine (juce::roundToInt (y), lane.getX(), lane.getRight());

    if (dragged)
    {
        g.setColour (Palette::textDim.withAlpha (0.9f));
        g.setFont (fonts.tag);
        g.drawText (amountText, juce::Rectangle<int> ((int) lane.getX() + 6, (int) y + 4, 70, 12),
                    juce::Justification::centredLeft, false);
    }
}
} // namespace embervault::gui
