#include "DuneVisualiser.h"

#include "Palette.h"
#include "VisualiserCycleGrid.h"
#include "VisualiserSeries.h"

#include <cmath>

namespace embervault::gui
{
namespace
{
    // The envelope outlines zigzag at almost every bucket. Round joins add an arc of up to 30 tiny
    // segments (one per 0.1 rad) at each corner of a 1 px line: on a busy history that is a seventh
    // of the whole paint, for a shape that differs from a bevel by under 0.15 px. The smooth gain
    // curve keeps its round joins.
    const juce::PathStrokeType envelopeStroke (1.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt);
    const juce::PathStrokeType outputStroke (1.3f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt);
    const juce::PathStrokeType gainGlowStroke (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    const juce::PathStrokeType gainStroke (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    // Fixed texts, built once: a string made from a literal allocates, and painting should not.
    const juce::String lowsOnlyText ("LOWS ONLY");
    const juce::String deltaText ("DELTA: REMOVED SIGNAL");
    const juce::String invertText ("INVERT: OPEN ON BEAT");
    const juce::String promptTitleText ("HOST SYNC READY");
    const juce::String promptLineText ("PRESS PLAY, THEN TURN AMOUNT");
    const juce::String pausedText ("PAUSED");

    float finiteOr (float value, float fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }

} // namespace

DuneVisualiser::DuneVisualiser (juce::Colour accentColour, juce::Colour inputColourToUse, juce::Colour outputColourToUse)
    : accent (accentColour), inputColour (inputColourToUse), outputColour (outputColourToUse)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    setWantsKeyboardFocus (true);
    rebuildLengthTexts();

    // Every series fits in 1024 buckets: reserving now means painting never grows them.
    for (auto* buffer : { &inPeakBuckets, &inRmsBuckets, &outPeakBuckets, &outRmsBuckets, &gainBuckets })
        buffer->reserve ((size_t) visualiserHistorySize);

    // Gradients whose stops are recoloured and moved on every paint rather than rebuilt. The
    // input peak's extra stop at the end colours everything past the centre line like its outer
    // edge.
    inPeakGradient = juce::ColourGradient (inputColour, 0.0f, 0.0f, inputColour, 0.0f, 1.0f, false);
    inPeakGradient.addColour (1.0, inputColour);
    duckedAreaGradient = juce::ColourGradient (accent, 0.0f, 0.0f, accent, 0.0f, 1.0f, false);
}

DuneVisualiser::~DuneVisualiser() = default;

void DuneVisualiser::setState (const VisualiserState& newState)
{
    const auto idleChanged = newState.idle != state.idle;
    state = newState;

    // Switching between the start prompt and the live display must not leave a stale hover look.
    if (idleChanged)
    {
        hoverZone = VisualiserZone::none;

        if (! isDragging())
            highlight = Highlight::none;
    }

    repaint();
}

void DuneVisualiser::setLengthChoices (const juce::StringArray& names, const juce::Array<float>& beats)
{
    if (names == lengthNames && beats == lengthBeats)
        return;

    lengthNames = names;
    lengthBeats = beats;
    rebuildLengthTexts();
    repaint();
}

VisualiserLayout DuneVisualiser::getLayout() const noexcept
{
    return computeVisualiserLayout ((float) getWidth(), (float) getHeight());
}

int DuneVisualiser::shownLengthIndex() const noexcept
{
    return dragZone == VisualiserZone::length ? currentLengthIndex : state.lengthIndex;
}

float DuneVisualiser::shownOffset() const noexcept
{
    return dragZone == VisualiserZone::offset ? currentOffset : state.offsetMs;
}

void DuneVisualiser::rebuildLengthTexts()
{
    lengthBubbleTexts.clear();

    for (const auto& name : lengthNames)
        lengthBubbleTexts.add ("LENGTH " + name);

    if (lengthBubbleTexts.isEmpty())
        lengthBubbleTexts.add ("LENGTH ");
}

const juce::String& DuneVisualiser::lengthBubbleText (int index) const
{
    return lengthBubbleTexts.getReference (juce::jlimit (0, lengthBubbleTexts.size() - 1, index));
}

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
    return { inPeakBuckets.data(), inRmsBuckets.data(), outPeakBuckets.data(), outRmsBuckets.data(), gainBuckets.data() };
}

//==============================================================================
void DuneVisualiser::refreshBackground (float scale)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto imageWidth = juce::jmax (juce::roundToInt (width * scale), 1);
    const auto imageHeight = juce::jmax (juce::roundToInt (height * scale), 1);

    if (background.isValid() && scale == backgroundScale
        && background.getWidth() == imageWidth && background.getHeight() == imageHeight)
        return;

    background = juce::Image (juce::Image::ARGB, imageWidth, imageHeight, true);

    {
        juce::Graphics bg (background);
        bg.addTransform (juce::AffineTransform::scale (scale));
        drawVisualiserStaticLayer (bg, fonts, width, height, getLayout(), inputColour, outputColour);
    }

    backgroundScale = scale;
    ++backgroundRenderCount;
}

void DuneVisualiser::reservePathStorage (int numBuckets)
{
    if (numBuckets <= reservedPathBuckets)
        return;

    // Each point is three floats (a marker and x, y); an envelope has two points per bucket,
    // the removed band four, plus a few for the closing corners.
    for (auto* path : { &inPeakPath, &inRmsPath, &outPeakPath, &outRmsPath, &gainCurvePath, &gainAreaPath })
    {
        path->clear();
        path->preallocateSpace (numBuckets * 6 + 16);
    }

    removedBandPath.clear();
    removedBandPath.preallocateSpace (numBuckets * 12 + 16);
    reservedPathBuckets = numBuckets;
}

void DuneVisualiser::paint (juce::Graphics& g)
{
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto scale = std::isfinite (physicalScale) ? juce::jmax (physicalScale, 1.0f) : 1.0f;
    refreshBackground (scale);

    const auto layout = getLayout();
    const auto opacity = state.bypassed ? 0.5f : (state.noSignal ? 0.55f : 1.0f);

    // The grid, the envelopes and the lane's area, curve and marks have thousands of short edges
    // between them: they are rendered onto a copy of the static layer, which is then drawn in one
    // go. The framework's renderer would also allocate for every dash and dot.
    canvas.begin (background, scale);
    paintCycleGrid (layout);
    juce::Rectangle<float> depthLabelBox;

    if (! state.idle)
    {
        paintEnvelopes (layout.upper, opacity);
        paintDuckLaneShapes (layout.lane, opacity);
        depthLabelBox = paintDuckLaneMarks (layout.lane, opacity);
    }

    canvas.drawTo (g, getLocalBounds().toFloat());

    if (state.idle)
    {
        paintStartPrompt (g, layout);
    }
    else
    {
        if (! depthLabelBox.isEmpty())
        {
            g.setColour (accent.withAlpha (state.amountRecentlyChanged ? 1.0f : 0.9f));
            g.setFont (fonts.tag);
            g.drawText (depthLabel, depthLabelBox, juce::Justification::centred, false);
        }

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

    if (state.invert)
        drawTag (g, fonts.tag, invertText, accent, false, true, layout.lane);

    paintRail (g, layout);
    paintAmountHandle (g, layout.lane);
}

void DuneVisualiser::paintCycleGrid (const VisualiserLayout& layout)
{
    const auto& area = layout.area;

    // Each line as juce::Graphics::drawVerticalLine draws it: one unit wide from the rounded x.
    forEachCycleGridLine (area, state.cycleSeconds, state.cyclePhase, state.cycleIndex,
                          [&] (float x, float alpha)
                          {
                              canvas.fillRectangle ({ (float) juce::roundToInt (x), area.getY(), 1.0f, area.getHeight() },
                                                       Palette::textPrimary.withAlpha (alpha));
                          });
}

void DuneVisualiser::paintStartPrompt (juce::Graphics& g, const VisualiserLayout& layout)
{
    const auto& lane = layout.lane;
    const auto& area = layout.area;

    // A dashed preview of the duck as it will look once the host plays.
    const auto depth = state.floorDb < -0.2f ? state.floorDb : -6.0f;
    const auto depthY = laneLevelY (lane, depth);
    const auto cycle = state.cycleSeconds > 0.01f ? (double) state.cycleSeconds : 0.5;
    const auto shift = juce::jlimit (-0.5, 0.5, (double) finiteOr (state.groove, 0.0f)) * 0.25
                       + (cycle > 0.001 ? ((double) finiteOr (state.offsetMs, 0.0f) / 1000.0) / cycle : 0.0);
    const auto segments = juce::jmax (48, (int) lane.getWidth() / 3);

    promptPath.clear();

    for (int i = 0; i <= segments; ++i)
    {
        const auto x = lane.getX() + lane.getWidth() * (float) i / (float) segments;
        const auto time = std::fmod (4.0 * i / segments, cycle);
        const auto p = time / cycle - shift;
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

void DuneVisualiser::buildEnvelopePath (juce::Path& path, const std::vector<float>& buckets, juce::Rectangle<float> bounds)
{
    const auto numBuckets = (int) buckets.size();
    const auto centreY = bounds.getCentreY();
    const auto halfHeight = juce::jmax (bounds.getHeight() / 2.0f - 2.0f, 0.0f);

    path.clear();

    for (int j = 0; j < numBuckets; ++j)
    {
        const auto x = bucketX (bounds, j, numBuckets);
        const auto y = centreY - envelopeAmplitude (buckets[(size_t) j]) * halfHeight;

        if (j == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }

    for (int j = numBuckets; --j >= 0;)
        path.lineTo (bucketX (bounds, j, numBuckets), centreY + envelopeAmplitude (buckets[(size_t) j]) * halfHeight);

    path.closeSubPath();
}

void DuneVisualiser::paintEnvelopes (juce::Rectangle<float> upper, float opacity)
{
    const auto width = upper.getWidth();
    const auto numBuckets = decimateSeries (state.historyInPeak.data(), visualiserHistorySize, width, DecimationMode::maximum, inPeakBuckets);
    decimateSeries (state.historyInRms.data(), visualiserHistorySize, width, DecimationMode::maximum, inRmsBuckets);
    decimateSeries (state.historyOutPeak.data(), visualiserHistorySize, width, DecimationMode::maximum, outPeakBuckets);
    decimateSeries (state.historyOutRms.data(), visualiserHistorySize, width, DecimationMode::maximum, outRmsBuckets);

    reservePathStorage (numBuckets);
    buildEnvelopePath (inPeakPath, inPeakBuckets, upper);
    buildEnvelopePath (inRmsPath, inRmsBuckets, upper);
    buildEnvelopePath (outPeakPath, outPeakBuckets, upper);
    buildEnvelopePath (outRmsPath, outRmsBuckets, upper);

    const auto centreY = upper.getCentreY();
    const auto halfHeight = juce::jmax (upper.getHeight() / 2.0f - 2.0f, 0.0f);

    // 1. Input peak: bright at the outer edge, fading towards the centre line.
    {
        inPeakGradient.point1 = { upper.getCentreX(), upper.getY() };
        inPeakGradient.point2 = { upper.getCentreX(), centreY };
        inPeakGradient.setColour (0, inputColour.withAlpha (0.26f * opacity));
        inPeakGradient.setColour (1, inputColour.withAlpha (0.05f * opacity));
        inPeakGradient.setColour (2, inputColour.withAlpha (0.26f * opacity));
        canvas.fillPath (inPeakPath, inPeakGradient);
        canvas.strokePath (inPeakPath, envelopeStroke, inputColour.withAlpha (0.8f * opacity));
    }

    // 2. Input RMS.
    canvas.fillPath (inRmsPath, inputColour.withAlpha (0.28f * opacity));

    // 3. What the duck removed: between the input peak and the lower of the two peaks.
    removedBandPath.clear();

    for (auto side : { -1.0f, 1.0f })
    {
        for (int j = 0; j < numBuckets; ++j)
        {
            const auto x = bucketX (upper, j, numBuckets);
            const auto y = centreY + side * envelopeAmplitude (inPeakBuckets[(size_t) j]) * halfHeight;

            if (j == 0)
                removedBandPath.startNewSubPath (x, y);
            else
                removedBandPath.lineTo (x, y);
        }

        for (int j = numBuckets; --j >= 0;)
        {
            const auto lower = juce::jmin (envelopeAmplitude (inPeakBuckets[(size_t) j]),
                                           envelopeAmplitude (outPeakBuckets[(size_t) j]));
            removedBandPath.lineTo (bucketX (upper, j, numBuckets), centreY + side * lower * halfHeight);
        }

        removedBandPath.closeSubPath();
    }

    canvas.fillPath (removedBandPath, accent.withAlpha (0.2f * opacity));

    // 4. Output peak.
    canvas.fillPath (outPeakPath, outputColour.withAlpha (0.1f * opacity));
    canvas.strokePath (outPeakPath, outputStroke, outputColour.withAlpha (0.95f * opacity));

    // 5. Output RMS.
    canvas.fillPath (outRmsPath, outputColour.withAlpha (0.22f * opacity));
}

void DuneVisualiser::paintDuckLaneShapes (juce::Rectangle<float> lane, float opacity)
{
    const auto numBuckets = decimateSeries (state.historyGainDb.data(), visualiserHistorySize, lane.getWidth(),
                                            DecimationMode::minimum, gainBuckets);
    reservePathStorage (numBuckets);

    gainCurvePath.clear();
    gainAreaPath.clear();

    for (int j = 0; j < numBuckets; ++j)
    {
        const auto x = bucketX (lane, j, numBuckets);
        const auto y = laneLevelY (lane, gainBuckets[(size_t) j]);

        if (j == 0)
        {
            gainCurvePath.startNewSubPath (x, y);
            gainAreaPath.startNewSubPath (x, y);
        }
        else
        {
            gainCurvePath.lineTo (x, y);
            gainAreaPath.lineTo (x, y);
        }
    }

    gainAreaPath.lineTo (lane.getRight(), lane.getY());
    gainAreaPath.lineTo (lane.getX(), lane.getY());
    gainAreaPath.closeSubPath();

    duckedAreaGradient.point1 = { 0.0f, lane.getY() };
    duckedAreaGradient.point2 = { 0.0f, lane.getBottom() };
    duckedAreaGradient.setColour (0, accent.withAlpha (0.06f * opacity));
    duckedAreaGradient.setColour (1, accent.withAlpha (0.34f * opacity));
    canvas.fillPath (gainAreaPath, duckedAreaGradient);
    canvas.strokePath (gainCurvePath, gainGlowStroke, accent.withAlpha (0.22f * opacity));
    canvas.strokePath (gainCurvePath, gainStroke, accent.withAlpha (0.95f * opacity));
}

juce::Rectangle<float> DuneVisualiser::paintDuckLaneMarks (juce::Rectangle<float> lane, float opacity)
{
    const auto numBuckets = (int) gainBuckets.size();

    // Mark the bottom of each distinct duck, but not so densely that the dots merge.
    const auto minSpacing = numBuckets / 24;
    auto lastMarked = std::numeric_limits<int>::min() / 2;

    for (int j = 2; j <= numBuckets - 3; ++j)
    {
        const auto gain = gainBuckets[(size_t) j];

        if (gain < gainBuckets[(size_t) j - 2] && gain <= gainBuckets[(size_t) j + 2] && gain < -3.0f
            && j - lastMarked > minSpacing)
        {
            const juce::Point<float> dip { bucketX (lane, j, numBuckets), laneLevelY (lane, gain) };
            canvas.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (dip), accent.withAlpha (0.3f * opacity));
            canvas.fillEllipse (juce::Rectangle<float> (4.6f, 4.6f).withCentre (dip), accent.withAlpha (0.95f * opacity));
            lastMarked = j;
        }
    }

    if (state.floorDb >= -0.2f)
        return {};

    // The depth line, dashed 5 on, 4 off as juce::Graphics::drawDashedLine dashes it: each dash a
    // rectangle of the line's thickness, the last one cut at the line's end.
    const auto y = laneLevelY (lane, state.floorDb);
    const auto thickness = state.amountRecentlyChanged ? 1.6f : 1.1f;
    const auto colour = accent.withAlpha (state.amountRecentlyChanged ? 1.0f : 0.62f);
    const auto start = (double) lane.getX();
    const auto length = (double) (lane.getRight() - 2.0f) - start;

    for (double dash = 0.0; length >= 0.1 && dash < length; dash += 5.0 + 4.0)
    {
        const auto left = (float) (start + dash);
        const auto right = (float) (start + juce::jmin (length, dash + 5.0));
        canvas.fillRectangle ({ left, y - thickness / 2.0f, right - left, thickness }, colour);
    }

    // The label's box; its text goes on top once the canvas is drawn.
    const auto rounded = juce::roundToInt (state.floorDb);

    if (rounded != depthLabelValue || depthLabel.isEmpty())
    {
        depthLabel = juce::String (rounded) + " dB";
        depthLabelValue = rounded;
    }

    const juce::Rectangle<float> box { lane.getX() + 8.0f, y - 7.0f, fonts.tag.getStringWidthFloat (depthLabel) + 12.0f, 14.0f };
    canvas.fillRoundedRectangle (box, 7.0f, Palette::panel.withAlpha (0.85f));
    return box;
}

void DuneVisualiser::paintNow (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getRight() - 0.5f;

    g.setColour (Palette::textPrimary.withAlpha (0.45f));
    g.drawVerticalLine (juce::roundToInt (x), area.getY(), area.getBottom());

    // The dot is largest at the start of each cycle and shrinks through it.
    const auto pulse = state.noSignal ? 0.0f : (1.0f - juce::jlimit (0.0f, 1.0f, finiteOr (state.cyclePhase, 0.0f))) / 2.0f;
    const auto radius = 2.5f * (1.0f + pulse);
    g.setColour (Palette::textPrimary.withAlpha (0.9f));
    g.fillEllipse (x - radius, area.getY() - 1.0f, radius * 2.0f, radius * 2.0f);
}

void DuneVisualiser::paintFocusChip (juce::Graphics& g, juce::Rectangle<float> upper)
{
    const auto rounded = juce::roundToInt (finiteOr (state.focusFreq, 0.0f));

    if (rounded != focusLabelValue || focusLabel.isEmpty())
    {
        focusLabel = "FOCUS  " + juce::String (rounded) + " Hz";
        focusLabelValue = rounded;
    }

    const auto b = state.bypassed ? 0.5f : 1.0f;
    drawTagAt (g, fonts.tag, focusLabel, upper.getX() + 6.0f, upper.getY() + 28.0f,
               { Palette::panel.withAlpha (0.88f * b + 0.1f), accent.withAlpha (0.55f * b),
                 accent.withAlpha (0.95f * b), Palette::textPrimary.withAlpha (0.92f * b) });
}

void DuneVisualiser::paintPausedPill (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto& text = pausedText;
    const auto width = fonts.tag.getStringWidthFloat (text) + 26.0f;
    const auto height = 18.0f;
    const auto x = area.getCentreX() - width / 2.0f;
    const auto y = area.getY() + 8.0f;

    g.setColour (Palette::panel.withAlpha (0.9f));
    g.fillRoundedRectangle (x, y, width, height, 9.0f);
    g.setColour (Palette::outlineMuted.withAlpha (0.9f));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, width - 1.0f, height - 1.0f, 9.0f, 1.0f);

    g.setColour (Palette::textSecondary);
    g.fillRect (x + 9.0f, y + 5.0f, 2.0f, 8.0f);
    g.fillRect (x + 13.0f, y + 5.0f, 2.0f, 8.0f);

    g.setFont (fonts.tag);
    g.drawText (text, juce::Rectangle<float> (x + 18.0f, y, width - 18.0f, height), juce::Justification::centredLeft, false);
}

} // namespace embervault::gui
