/*
 * Keeps the latest state handed to the component and paints the display from it. setState stores a
 * copy and invalidates either the whole component or only the plotting area; paint then works back
 * to front: the cached background, the cycle grid, the start prompt or the live layers with their
 * overlays, and last the rail and the Amount handle. Positions come from getLayout, computed
 * afresh from the component's size, so a resize leaves no stored layout to update. While a rail
 * handle is dragged, the shown value is the drag's own rather than the state's. Paths and label
 * strings are members, reused from paint to paint.
 */
#include "DuneVisualiser.h"

#include "Palette.h"
#include "VisualiserCycleGrid.h"
#include "VisualiserSeries.h"

#include <cmath>

namespace embervault::gui
{
namespace
{
    // Fixed texts, built once: a string made from a literal allocates, and painting should not.
    const juce::String lowsOnlyText ("LOWS ONLY");
    const juce::String deltaText ("DELTA: REMOVED SIGNAL");
    const juce::String invertText ("INVERT: OPEN ON BEAT");
    const juce::String promptTitleText ("HOST SYNC READY");
    const juce::String promptLineText ("PRESS PLAY, THEN TURN AMOUNT");
    const juce::String pausedText ("PAUSED");

    // Needed before juce::jlimit and juce::roundToInt: NaN compares false with both limits, so
    // jlimit would hand it on unchanged.
    float finiteOr (float value, float fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }

} // namespace

DuneVisualiser::DuneVisualiser (juce::Colour accentColour, juce::Colour inputColourToUse, juce::Colour outputColourToUse)
    : accent (accentColour), inputColour (inputColourToUse), outputColour (outputColourToUse),
      liveLayers ({ accentColour, inputColourToUse, outputColourToUse })
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    // Without keyboard focus keyPressed would not get the Escape that cancels a drag.
    setWantsKeyboardFocus (true);
    // The text getters index into these arrays and need at least one entry, even if
    // setLengthChoices is never called.
    rebuildLengthTexts();

    // Room for a grid line every 10 px and a dash every 9 px across a wide display, so that
    // painting does not grow them.
    for (auto* path : { &gridPath, &brightGridPath, &depthDashes })
        path->preallocateSpace (4096);
}

DuneVisualiser::~DuneVisualiser() = default;

void DuneVisualiser::setState (const VisualiserState& newState)
{
    // Compared here, before the copy below overwrites the old values.
    const auto idleChanged = newState.idle != state.idle;

    // The rail shows Length and Offset (and, while dragging, the tempo); everything else the
    // state carries is drawn in the plotting area, which is all that a tick of new history and
    // a moving cycle needs to repaint.
    const auto markChanged = newState.lengthMark != state.lengthMark;
    const auto railChanged = idleChanged || markChanged || newState.lengthIndex != state.lengthIndex
                             || newState.offsetMs != state.offsetMs || newState.offsetRangeMs != state.offsetRangeMs
                             || newState.offsetStepMs != state.offsetStepMs || newState.bpm != state.bpm;
    // The copy sits between the comparisons, which need the old state, and rebuildLengthTexts,
    // which reads the new mark.
    state = newState;

    if (markChanged)
        rebuildLengthTexts();

    // Switching between the start prompt and the live display must not leave a stale hover look.
    if (idleChanged)
    {
        // With the zone forgotten, the next mouseMove over a handle counts as a change and applies
        // the hover look again.
        hoverZone = VisualiserZone::none;

        // During a drag the highlight belongs to the gesture and stays until mouseUp or
        // cancelDrag.
        if (! isDragging())
            highlight = Highlight::none;
    }

    if (railChanged)
        repaint();
    else
        repaint (getLiveBounds());
}

juce::Rectangle<int> DuneVisualiser::getLiveBounds() const noexcept
{
    // Rounded outwards, so that partly covered edge pixels are repainted too; the intersection
    // drops what the overhang adds beyond the component.
    return getLayout().area.expanded (VisualiserLiveLayers::overhang).getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

void DuneVisualiser::setLengthChoices (const juce::StringArray& names, const juce::Array<float>& beats)
{
    if (names == lengthNames && beats == lengthBeats)
        return;

    // The state's length index is left alone even if the new list is shorter: the text getters
    // clamp whatever index they are given.
    lengthNames = names;
    lengthBeats = beats;
    rebuildLengthTexts();
    repaint();
}

VisualiserLayout DuneVisualiser::getLayout() const noexcept
{
    return computeVisualiserLayout ((float) getWidth(), (float) getHeight());
}

// During a Length drag this is the index last chosen by the drag, so the handle does not wait for
// the next state to follow the mouse. Once dragZone is cleared, the state's index shows again.
int DuneVisualiser::shownLengthIndex() const noexcept
{
    return dragZone == VisualiserZone::length ? currentLengthIndex : state.lengthIndex;
}

float DuneVisualiser::shownOffset() const noexcept
{
    return dragZone == VisualiserZone::offset ? currentOffset : state.offsetMs;
}

// Both arrays keep the order of lengthNames, so one index serves all three. Must run again
// whenever the names or the state's length mark change.
void DuneVisualiser::rebuildLengthTexts()
{
    lengthBubbleTexts.clear();
    lengthStripTexts.clear();

    for (const auto& name : lengthNames)
    {
        lengthStripTexts.add (name + state.lengthMark);
        lengthBubbleTexts.add ("LENGTH " + name + state.lengthMark);
    }

    // With no names, one placeholder keeps the arrays non-empty; otherwise the getters would clamp
    // to an upper limit of −1 and reference an element that does not exist.
    if (lengthBubbleTexts.isEmpty())
    {
        lengthStripTexts.add ({});
        lengthBubbleTexts.add ("LENGTH ");
    }
}

// With five texts, index 7 gives the last one and −1 the first. The reference points into the
// array, so it must not be kept across rebuildLengthTexts.
const juce::String& DuneVisualiser::lengthBubbleText (int index) const
{
    return lengthBubbleTexts.getReference (juce::jlimit (0, lengthBubbleTexts.size() - 1, index));
}

const juce::String& DuneVisualiser::lengthStripText (int index) const
{
    return lengthStripTexts.getReference (juce::jlimit (0, lengthStripTexts.size() - 1, index));
}

// Each step feeds the next: the rail gives the handle points, and the points give the hit boxes.
// Because the shown values are used, the boxes move along with a handle being dragged, and zoneAt
// tests against these same boxes.
DuneVisualiser::Handles DuneVisualiser::computeHandles() const noexcept
{
    Handles handles;
    handles.rail = computeRailGeometry (getLayout().rail);
    handles.lengthPoint = lengthHandlePoint (handles.rail, shownLengthIndex(), numLengthChoices());
    handles.lengthBox = lengthHandleHitBox (handles.rail, handles.lengthPoint);
    handles.offsetPoint = offsetHandlePoint (handles.rail, shownOffset(), state.offsetRangeMs);
    handles.offsetBox = offsetHandleHitBox (handles.rail, handles.offsetPoint);
    return handles;
}

std::vector<const void*> DuneVisualiser::getSeriesBufferAddresses() const
{
    return liveLayers.getBufferAddresses();
}

//==============================================================================
void DuneVisualiser::refreshBackground (float scale)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // Physical pixels: 333 units at scale 1.25 are 416.25, so 416 pixels. The minimum of 1 keeps
    // the image valid while the component has no size.
    const auto imageWidth = juce::jmax (juce::roundToInt (width * scale), 1);
    const auto imageHeight = juce::jmax (juce::roundToInt (height * scale), 1);

    // Comparing pixel sizes is enough to notice a resize: paint passes a scale of at least 1, so a
    // component one unit larger also rounds to another pixel count. The colours need no check, as
    // they are set only in the constructor.
    if (background.isValid() && scale == backgroundScale
        && background.getWidth() == imageWidth && background.getHeight() == imageHeight)
        return;

    background = juce::Image (juce::Image::ARGB, imageWidth, imageHeight, true);

    {
        // The context lives only in this block, so it has finished with the image before paint
        // draws from it.
        juce::Graphics bg (background);
        // The layer is drawn in component units, as in paint; the transform alone brings it to
        // physical pixels.
        bg.addTransform (juce::AffineTransform::scale (scale));
        drawVisualiserStaticLayer (bg, fonts, width, height, getLayout(), inputColour, outputColour);
    }

    backgroundScale = scale;
    ++backgroundRenderCount;
}

void DuneVisualiser::paint (juce::Graphics& g)
{
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // A scale of 2 is kept and 0.75 is raised to 1; a non-finite one also becomes 1, so that the
    // image size stays finite.
    const auto scale = std::isfinite (physicalScale) ? juce::jmax (physicalScale, 1.0f) : 1.0f;
    refreshBackground (scale);

    const auto layout = getLayout();
    // Bypass wins when there is no signal either. The value goes only to the live layers; the
    // grid, the tags and the rail do not use it.
    const auto opacity = state.bypassed ? 0.5f : (state.noSignal ? 0.55f : 1.0f);

    {
        // At or above physical scale 1 the cache has exactly the display's pixels: copied whole
        // pixels (even where the window puts the display at a fractional position, as a fitted
        // scale does), never resampled on every paint. Below 1 it is shrunk smoothly.
        juce::Graphics::ScopedSaveState saved (g);
        g.setImageResamplingQuality (scale == physicalScale ? juce::Graphics::lowResamplingQuality
                                                            : juce::Graphics::highResamplingQuality);
        g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

    paintCycleGrid (g, layout);

    if (state.idle)
    {
        paintStartPrompt (g, layout);
    }
    else
    {
        // The envelopes and the lane's area, curve and dips: kept from the last paint, with only
        // the newly arrived history drawn.
        liveLayers.update (state, layout, (float) getWidth(), (float) getHeight(), scale, opacity);
        liveLayers.draw (g);
        paintDepthLine (g, layout.lane);
        paintKeyThreshold (g, layout.upper);
        paintNow (g, layout.area);

        if (state.focus > 0.02f)
        {
            paintFocusChip (g, layout.upper);
            drawTag (g, fonts.tag, lowsOnlyText, accent, true, true, layout.lane);
        }

        if (state.delta)
            drawTag (g, fonts.tag, deltaText, accent, true, true, layout.upper);

        if (state.noSignal)
            paintPausedPill (g, layout.area);
    }

    // Outside the branch above, so that the tag also shows over the start prompt, whose curve
    // follows the same flag.
    if (state.invert)
        drawTag (g, fonts.tag, invertText, accent, false, true, layout.lane);

    paintRail (g, layout);
    paintAmountHandle (g, layout.lane);
}

void DuneVisualiser::paintCycleGrid (juce::Graphics& g, const VisualiserLayout& layout)
{
    const auto& area = layout.area;
    // Lines are sorted by brightness into two paths, so the whole grid takes two fills instead of
    // one per line.
    gridPath.clear();
    brightGridPath.clear();
    auto gridAlpha = cycleGridAlpha;

    // Each line as juce::Graphics::drawVerticalLine draws it: one unit wide from the rounded x.
    forEachCycleGridLine (area, state.cycleSeconds, state.cyclePhase, state.cycleIndex,
                          [&] (float x, float alpha)
                          {
                              // An exact comparison is meant: bright lines are recognised by
                              // carrying this very constant.
                              auto& path = alpha == cycleGridBrightAlpha ? brightGridPath : gridPath;
                              path.addRectangle ((float) juce::roundToInt (x), area.getY(), 1.0f, area.getHeight());

                              if (alpha != cycleGridBrightAlpha)
                                  gridAlpha = alpha;
                          });

    // One fill has one alpha, that of the last ordinary line seen, so the ordinary lines have to
    // share theirs. With no such line it is still cycleGridAlpha and the path is empty.
    g.setColour (Palette::textPrimary.withAlpha (gridAlpha));
    g.fillPath (gridPath);
    g.setColour (Palette::textPrimary.withAlpha (cycleGridBrightAlpha));
    g.fillPath (brightGridPath);
}

void DuneVisualiser::paintStartPrompt (juce::Graphics& g, const VisualiserLayout& layout)
{
    const auto& lane = layout.lane;
    const auto& area = layout.area;

    // A dashed preview of the duck as it will look once the host plays.
    const auto depth = state.floorDb < -0.2f ? state.floorDb : -6.0f;
    // A floor of −0.2 dB or higher would leave the preview nearly flat, so −6 dB stands in for it.
    const auto depthY = laneLevelY (lane, depth);
    // A zero, negative or NaN length fails the comparison and becomes half a second, which keeps
    // the divisions and fmod below valid.
    const auto cycle = state.cycleSeconds > 0.01f ? (double) state.cycleSeconds : 0.5;
    // The shift is a fraction of a cycle, and a positive one moves the dips to the right. A groove
    // of 0.5 gives 0.125; an offset of 20 ms in a 0.5 s cycle adds 0.04, in all 0.165.
    const auto shift = juce::jlimit (-0.5, 0.5, (double) finiteOr (state.groove, 0.0f)) * 0.25
                       + (cycle > 0.001 ? ((double) finiteOr (state.offsetMs, 0.0f) / 1000.0) / cycle : 0.0);
    // About one segment per 3 units of width, so 200 for a lane 600 wide, and never fewer than 48.
    const auto segments = juce::jmax (48, (int) lane.getWidth() / 3);

    promptPath.clear();

    // Runs up to and including segments, so that the last point lies on the lane's right edge.
    for (int i = 0; i <= segments; ++i)
    {
        const auto x = lane.getX() + lane.getWidth() * (float) i / (float) segments;
        // The lane spans four seconds. With 200 segments and a 0.5 s cycle, point 30 lies at 0.6
        // s, which is 0.1 s into its cycle, or 0.2 of it before the shift.
        const auto time = std::fmod (4.0 * i / segments, cycle);
        const auto p = time / cycle - shift;
        // A raised cosine: 0 at the start of the cycle, 1 in its middle. Normally 1 − w is used,
        // so the curve is deepest at the start; inverted, it is deepest half a cycle later.
        // Subtracting the floor brings a phase made negative by the shift back into 0..1.
        const auto w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (p - std::floor (p)));
        const auto y = lane.getY() + (depthY - lane.getY()) * (float) (state.invert ? w : 1.0 - w);

        if (i == 0)
            promptPath.startNewSubPath (x, y);
        else
            promptPath.lineTo (x, y);
    }

    const float dashes[] = { 4.0f, 5.0f };
    const juce::PathStrokeType promptStroke (1.2f);
    dashedPromptPath.clear();
    promptStroke.createDashedStroke (dashedPromptPath, promptPath, dashes, 2);

    g.setColour (accent.withAlpha (0.18f));
    g.strokePath (dashedPromptPath, promptStroke);

    // The title runs from 21 above the middle to 1 below it and the second line from 4 to 22
    // below, which centres the pair with a gap of 3.
    const auto middle = area.getY() + area.getHeight() / 2.0f;

    g.setColour (accent.withAlpha (0.92f));
    g.setFont (fonts.promptTitle);
    g.drawText (promptTitleText,
                juce::Rectangle<float> (area.getX(), middle - 21.0f, area.getWidth(), 22.0f).toNearestInt(),
                juce::Justification::centred, false);

    g.setColour (Palette::textSecondary);
    g.setFont (fonts.promptLine);
    g.drawText (promptLineText,
                juce::Rectangle<float> (area.getX(), middle + 4.0f, area.getWidth(), 18.0f).toNearestInt(),
                juce::Justification::centred, false);
}

void DuneVisualiser::paintKeyThreshold (juce::Graphics& g, juce::Rectangle<float> upper)
{
    // Written as a negation so that NaN is turned away along with zero and negative thresholds.
    if (! (state.keyThreshold > 0.0f))
        return;

    // The threshold as two dashed lines mirrored like the envelopes, so that the input's peaks
    // show against it; at the right edge, the key's level now, lit once it reaches the line.
    const auto centreY = upper.getCentreY();
    // Keeps 2 units free above and below; the lower limit stops a very flat area from giving a
    // negative height, which would flip the lines and the bar.
    const auto halfHeight = juce::jmax (upper.getHeight() / 2.0f - 2.0f, 0.0f);
    const auto offset = envelopeAmplitude (state.keyThreshold) * halfHeight;
    const auto start = (double) upper.getX();
    // The dashes end 12 units before the right edge. The level bar takes the stretch from 9 to 3
    // units before it, so 3 units stay free on either side of the bar.
    const auto length = (double) (upper.getRight() - 12.0f) - start;
    thresholdDashes.clear();

    // Dashes are 3 on, 5 off, the last one cut at the end: a length of 98 has its last dash at 96,
    // only 2 wide. Below a length of 0.1 nothing is added.
    for (const auto y : { centreY - offset, centreY + offset })
        for (double dash = 0.0; length >= 0.1 && dash < length; dash += 3.0 + 5.0)
            thresholdDashes.addRectangle ((float) (start + dash), y - 0.5f, (float) juce::jmin (3.0, length - dash), 1.0f);

    g.setColour (accent.withAlpha (0.9f));
    g.fillPath (thresholdDashes);

    // On the same scale as the threshold lines, so the bar's ends touch them just when the level
    // equals the threshold. A negative level counts as 0.
    const auto level = envelopeAmplitude (juce::jmax (0.0f, state.keyLevel)) * halfHeight;
    g.setColour (state.keyLevel >= state.keyThreshold ? accent : Palette::textPrimary.withAlpha (0.4f));
    // The bar grows both ways from the centre line; its minimum height of 1 keeps a mark visible
    // at level 0.
    g.fillRect (upper.getRight() - 9.0f, centreY - level, 6.0f, juce::jmax (1.0f, 2.0f * level));
}

void DuneVisualiser::paintDepthLine (juce::Graphics& g, juce::Rectangle<float> lane)
{
    if (state.floorDb >= -0.2f)
        return;

    // The depth line, dashed 5 on, 4 off as juce::Graphics::drawDashedLine dashes it: each dash a
    // rectangle of the line's thickness, the last one cut at the line's end. One path for all
    // of them: one fill instead of a hundred.
    const auto y = laneLevelY (lane, state.floorDb);
    const auto thickness = state.amountRecentlyChanged ? 1.6f : 1.1f;
    const auto start = (double) lane.getX();
    const auto length = (double) (lane.getRight() - 2.0f) - start;
    depthDashes.clear();

    // A dash starts every 9 units. With a length of 100 the last one starts at 99 and is cut to 1
    // unit.
    for (double dash = 0.0; length >= 0.1 && dash < length; dash += 5.0 + 4.0)
    {
        const auto left = (float) (start + dash);
        const auto right = (float) (start + juce::jmin (length, dash + 5.0));
        depthDashes.addRectangle (left, y - thickness / 2.0f, right - left, thickness);
    }

    g.setColour (accent.withAlpha (state.amountRecentlyChanged ? 1.0f : 0.62f));
    g.fillPath (depthDashes);

    const auto rounded = juce::roundToInt (state.floorDb);

    // The text is built only when the whole number changes: −5.6 and −6.4 both show as −6 dB. The
    // empty check covers the first paint, whatever value the member starts with.
    if (rounded != depthLabelValue || depthLabel.isEmpty())
    {
        depthLabel = juce::String (rounded) + " dB";
        depthLabelValue = rounded;
    }

    // 14 high and centred on the line, with 6 units to spare on each side of the text. Filled
    // after the dashes, so that it covers them behind the label.
    const juce::Rectangle<float> box { lane.getX() + 8.0f, y - 7.0f, fonts.tag.getStringWidthFloat (depthLabel) + 12.0f, 14.0f };
    g.setColour (Palette::panel.withAlpha (0.85f));
    g.fillRoundedRectangle (box, 7.0f);
    g.setColour (accent.withAlpha (state.amountRecentlyChanged ? 1.0f : 0.9f));
    g.setFont (fonts.tag);
    g.drawText (depthLabel, box, juce::Justification::centred, false);
}

void DuneVisualiser::paintNow (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getRight() - 0.5f;

    g.setColour (Palette::textPrimary.withAlpha (0.45f));
    g.drawVerticalLine (juce::roundToInt (x), area.getY(), area.getBottom());

    // The dot is largest at the start of each cycle and shrinks through it.
    const auto pulse = state.noSignal ? 0.0f : (1.0f - juce::jlimit (0.0f, 1.0f, finiteOr (state.cyclePhase, 0.0f))) / 2.0f;
    // From 3.75 at phase 0 down to 2.5 at phase 1; without a signal it stays at 2.5.
    const auto radius = 2.5f * (1.0f + pulse);
    g.setColour (Palette::textPrimary.withAlpha (0.9f));
    // The top is fixed 1 unit above the area, so a larger dot grows downwards and to both sides.
    g.fillEllipse (x - radius, area.getY() - 1.0f, radius * 2.0f, radius * 2.0f);
}

void DuneVisualiser::paintFocusChip (juce::Graphics& g, juce::Rectangle<float> upper)
{
    // A non-finite frequency becomes 0, since rounding it to an int has no defined result.
    const auto rounded = juce::roundToInt (finiteOr (state.focusFreq, 0.0f));

    if (rounded != focusLabelValue || focusLabel.isEmpty())
    {
        focusLabel = "FOCUS  " + juce::String (rounded) + " Hz";
        focusLabelValue = rounded;
    }

    // Bypass halves the colours, but the panel keeps an extra 0.1: its alpha goes from 0.98 to
    // 0.54.
    const auto b = state.bypassed ? 0.5f : 1.0f;
    drawTagAt (g, fonts.tag, focusLabel, upper.getX() + 6.0f, upper.getY() + 28.0f,
               { Palette::panel.withAlpha (0.88f * b + 0.1f), accent.withAlpha (0.55f * b),
                 accent.withAlpha (0.95f * b), Palette::textPrimary.withAlpha (0.92f * b) });
}

void DuneVisualiser::paintPausedPill (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& text = pausedText;
    // The extra 26 are 18 on the left for the pause bars and their gaps, where the text starts,
    // and 8 on the right.
    const auto width = fonts.tag.getStringWidthFloat (text) + 26.0f;
    const auto height = 18.0f;
    const auto x = area.getCentreX() - width / 2.0f;
    const auto y = area.getY() + 8.0f;

    g.setColour (Palette::panel.withAlpha (0.9f));
    g.fillRoundedRectangle (x, y, width, height, 9.0f);
    g.setColour (Palette::outlineMuted.withAlpha (0.9f));
    // Inset by half the line's thickness, so that the outline stays within the filled shape.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, width - 1.0f, height - 1.0f, 9.0f, 1.0f);

    g.setColour (Palette::textSecondary);
    // Two bars, 2 wide and 2 apart, make the pause sign; with a height of 8 they leave 5 units
    // above and below.
    g.fillRect (x + 9.0f, y + 5.0f, 2.0f, 8.0f);
    g.fillRect (x + 13.0f, y + 5.0f, 2.0f, 8.0f);

    g.setFont (fonts.tag);
    g.drawText (text, juce::Rectangle<float> (x + 18.0f, y, width - 18.0f, height), juce::Justification::centredLeft, false);
}

} // namespace embervault::gui
