#include "VisualiserLiveLayers.h"

#include "VisualiserSeries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace embervault::gui
{
namespace
{
    // The envelope outlines zigzag at almost every bucket. Round joins add an arc of up to 30 tiny
    // segments (one per 0.1 rad) at each corner of a 1 px line, for a shape that differs from a
    // bevel by under 0.15 px. The smooth gain curve keeps its round joins.
    const juce::PathStrokeType envelopeStroke (1.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt);
    const juce::PathStrokeType outputStroke (1.3f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt);
    const juce::PathStrokeType gainGlowStroke (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    const juce::PathStrokeType gainStroke (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    // Buckets hold at most this many of the 1024 columns' worth: one more than the widest display,
    // for a bucket at each end that is only partly in the history.
    constexpr size_t maxFreshBuckets = (size_t) visualiserHistorySize + 1;

    // Path storage for the widest tile window (three floats a point, two points a bucket for an
    // envelope and four for the removed band).
    constexpr int maxWindowBuckets = 160;

    std::int64_t floorDiv (std::int64_t a, std::int64_t b) noexcept
    {
        const auto q = a / b;
        return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
    }

    std::int64_t positiveModulo (std::int64_t a, std::int64_t b) noexcept
    {
        const auto r = a % b;
        return r < 0 ? r + b : r;
    }

    bool sameBits (float a, float b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }
} // namespace

VisualiserLiveLayers::VisualiserLiveLayers (Colours coloursToUse)
    : colours (coloursToUse)
{
    buckets.reserve ((size_t) bucketCapacity);
    markedDips.reserve (maxFreshBuckets);

    for (auto& series : fresh)
        series.reserve (maxFreshBuckets);

    for (auto* path : { &inPeakPath, &inRmsPath, &outPeakPath, &outRmsPath, &gainCurvePath, &gainAreaPath })
        path->preallocateSpace (maxWindowBuckets * 6 + 16);

    removedBandPath.preallocateSpace (maxWindowBuckets * 12 + 16);

    // Gradients whose stops are recoloured on every tile rather than rebuilt. The input peak's
    // extra stop at the end colours everything past the centre line like its outer edge.
    inPeakGradient = juce::ColourGradient (colours.input, 0.0f, 0.0f, colours.input, 0.0f, 1.0f, false);
    inPeakGradient.addColour (1.0, colours.input);
    duckedAreaGradient = juce::ColourGradient (colours.accent, 0.0f, 0.0f, colours.accent, 0.0f, 1.0f, false);
}

std::vector<const void*> VisualiserLiveLayers::getBufferAddresses() const
{
    return { fresh[0].data(), fresh[1].data(), fresh[2].data(), fresh[3].data(), fresh[4].data() };
}

//==============================================================================
void VisualiserLiveLayers::update (const VisualiserState& state, const VisualiserLayout& newLayout,
                                   float newWidth, float newHeight, float newScale, float newOpacity)
{
    const auto k = decimationBucketCount (newLayout.area.getWidth());

    if (k != numBuckets || newWidth != width || newHeight != height || newScale != scale || newOpacity != opacity
        || newLayout.area != layout.area || newLayout.upper != layout.upper || newLayout.lane != layout.lane)
    {
        layout = newLayout;
        restart (k, newWidth, newHeight, newScale, newOpacity);
    }

    if (! ring.isValid())
        return;

    ++updates;
    updateBuckets (state);

    // The newest bucket sits on the area's right edge, rounded to a whole physical pixel so that
    // the kept drawing is blitted, never resampled.
    screenOffset = (std::int64_t) std::llround ((double) validLast * pitch - (double) (layout.area.getRight() * scale));
    drawChangedTiles();
}

void VisualiserLiveLayers::restart (int k, float newWidth, float newHeight, float newScale, float newOpacity)
{
    numBuckets = k;
    width = newWidth;
    height = newHeight;
    scale = newScale;
    opacity = newOpacity;
    minDipSpacing = k / 24;

    buckets.assign ((size_t) bucketCapacity, Bucket {});
    validFirst = 1;
    validLast = 0;
    ring = {};
    tiles.clear();

    const auto& area = layout.area;
    pitch = (double) area.getWidth() * (double) scale / (double) (k - 1);

    if (! (pitch > 0.0) || ! std::isfinite (pitch) || ! (scale > 0.0f) || area.isEmpty())
        return;

    const auto pixelWidth = juce::jmax (juce::roundToInt (width * scale), 1);
    const auto pixelHeight = juce::jmax (juce::roundToInt (height * scale), 1);
    clipLeft = juce::jlimit (0, pixelWidth, (int) std::floor ((area.getX() - overhang) * scale));
    clipRight = juce::jlimit (0, pixelWidth, (int) std::ceil ((area.getRight() + overhang) * scale));
    rowTop = juce::jlimit (0, pixelHeight, (int) std::floor ((area.getY() - overhang) * scale));
    rowBottom = juce::jlimit (0, pixelHeight, (int) std::ceil ((area.getBottom() + overhang) * scale));

    if (clipRight <= clipLeft || rowBottom <= rowTop)
        return;

    const auto numTiles = (clipRight - clipLeft) / tileWidth + 3;
    tiles.assign ((size_t) numTiles, Tile {});
    ring = juce::Image (juce::Image::ARGB, numTiles * tileWidth, rowBottom - rowTop, true);
}

const VisualiserLiveLayers::Bucket* VisualiserLiveLayers::bucketAt (std::int64_t b) const noexcept
{
    const auto& slot = buckets[(size_t) positiveModulo (b, bucketCapacity)];
    return slot.id == b ? &slot : nullptr;
}

void VisualiserLiveLayers::updateBuckets (const VisualiserState& state)
{
    // The history's columns, oldest first, are the absolute columns [count − 1024, count).
    const auto k = (std::int64_t) numBuckets;
    const auto columns = (std::int64_t) visualiserHistorySize;
    const auto count = (std::int64_t) state.historyWriteCount;
    const auto oldest = count - columns;
    const auto newest = floorDiv ((count - 1) * k, columns);
    // The first bucket whose columns are all in the history: a partly known one would change
    // as the history scrolls, and be drawn differently from one drawn at once.
    const auto first = floorDiv ((oldest - 1) * k, columns) + 1;
    const auto numFresh = (size_t) juce::jmax<std::int64_t> (newest - first + 1, 0);

    const std::array<const VisualiserState::Series*, 5> series { &state.historyInPeak, &state.historyInRms, &state.historyOutPeak,
                                                                 &state.historyOutRms, &state.historyGainDb };

    for (size_t s = 0; s < fresh.size(); ++s)
        fresh[s].assign (numFresh, s == 4 ? 1.0e9f : -1.0e9f);

    for (std::int64_t i = 0; i < columns; ++i)
    {
        const auto b = floorDiv ((oldest + i) * k, columns);

        if (b < first)
            continue;

        const auto at = (size_t) (b - first);

        // Comparisons with NaN are false, so a corrupt column never wins a bucket.
        for (size_t s = 0; s < 4; ++s)
            if ((*series[s])[(size_t) i] > fresh[s][at])
                fresh[s][at] = (*series[s])[(size_t) i];

        if (state.historyGainDb[(size_t) i] < fresh[4][at])
            fresh[4][at] = state.historyGainDb[(size_t) i];
    }

    // Buckets that left the history (or, after a jump back, lie ahead of it) change too: the
    // tiles that drew them must forget them.
    for (auto b = validFirst; b <= validLast; ++b)
    {
        if (b >= first && b <= newest)
            continue;

        auto& slot = buckets[(size_t) positiveModulo (b, bucketCapacity)];

        if (slot.id == b && slot.valid)
        {
            slot.valid = false;
            slot.changedAt = updates;
        }
    }

    for (auto b = first; b <= newest; ++b)
    {
        const auto at = (size_t) (b - first);
        auto& slot = buckets[(size_t) positiveModulo (b, bucketCapacity)];

        if (slot.id == b && slot.valid && sameBits (slot.inPeak, fresh[0][at]) && sameBits (slot.inRms, fresh[1][at])
            && sameBits (slot.outPeak, fresh[2][at]) && sameBits (slot.outRms, fresh[3][at]) && sameBits (slot.gainDb, fresh[4][at]))
            continue;

        slot.id = b;
        slot.valid = true;
        slot.changedAt = updates;
        slot.inPeak = fresh[0][at];
        slot.inRms = fresh[1][at];
        slot.outPeak = fresh[2][at];
        slot.outRms = fresh[3][at];
        slot.gainDb = fresh[4][at];
    }

    validFirst = first;
    validLast = newest;
    findMarkedDips();
}

//==============================================================================
std::int64_t VisualiserLiveLayers::firstBucketFor (std::int64_t tile) const noexcept
{
    // What reaches the tile (a stroke, a dot of 9 px) lies within `overhang` of it.
    const auto left = (double) tile * tileWidth - (double) overhang * scale;
    return juce::jmax (validFirst, (std::int64_t) std::floor (left / pitch) - 2);
}

std::int64_t VisualiserLiveLayers::lastBucketFor (std::int64_t tile) const noexcept
{
    const auto right = (double) (tile + 1) * tileWidth + (double) overhang * scale;
    return juce::jmin (validLast, (std::int64_t) std::ceil (right / pitch) + 1);
}

std::pair<size_t, size_t> VisualiserLiveLayers::dipsWithin (std::int64_t first, std::int64_t last) const noexcept
{
    const auto begin = std::lower_bound (markedDips.begin(), markedDips.end(), first);
    const auto end = std::upper_bound (begin, markedDips.end(), last);
    return { (size_t) (begin - markedDips.begin()), (size_t) (end - markedDips.begin()) };
}

void VisualiserLiveLayers::drawChangedTiles()
{
    const auto numSlots = (std::int64_t) tiles.size();
    const auto firstTile = floorDiv (clipLeft + screenOffset, tileWidth);
    const auto lastTile = floorDiv (clipRight - 1 + screenOffset, tileWidth);
    std::unique_ptr<juce::Graphics> g;

    for (auto t = firstTile; t <= lastTile; ++t)
    {
        auto& tile = tiles[(size_t) positiveModulo (t, numSlots)];
        // A tile past either end of the history draws nothing, however far that end moves.
        auto first = firstBucketFor (t);
        auto last = lastBucketFor (t);

        if (first > last)
        {
            first = 0;
            last = -1;
        }

        const auto [dipsBegin, dipsEnd] = dipsWithin (first, last);
        const auto numDips = (int) (dipsEnd - dipsBegin);

        // A tile changes with the range of buckets it draws (the history's ends move through
        // it), their values, and the dips marked among them.
        auto changed = tile.id != t || tile.first != first || tile.last != last || tile.numDips != numDips
                       || ! std::equal (markedDips.begin() + (std::ptrdiff_t) dipsBegin, markedDips.begin() + (std::ptrdiff_t) dipsEnd,
                                        tile.dips.begin());

        for (auto b = first; ! changed && b <= last; ++b)
            changed = bucketAt (b)->changedAt > tile.drawnAt;

        if (! changed)
            continue;

        if (g == nullptr)
            g = std::make_unique<juce::Graphics> (ring);

        drawTile (*g, t, (int) positiveModulo (t, numSlots) * tileWidth);
        tile.id = t;
        tile.drawnAt = updates;
        tile.first = first;
        tile.last = last;
        tile.numDips = numDips <= maxDipsPerTile ? numDips : -1;

        if (tile.numDips > 0)
            std::copy (markedDips.begin() + (std::ptrdiff_t) dipsBegin, markedDips.begin() + (std::ptrdiff_t) dipsEnd, tile.dips.begin());

        ++tilesDrawn;
    }
}

float VisualiserLiveLayers::ringX (std::int64_t bucket, std::int64_t tile, int slotX) const noexcept
{
    // In the ring's logical units: the tile's first physical column lands on slotX.
    return (float) (((double) bucket * pitch - (double) tile * tileWidth + (double) slotX) / (double) scale);
}

void VisualiserLiveLayers::drawTile (juce::Graphics& g, std::int64_t tile, int slotX)
{
    ring.clear ({ slotX, 0, tileWidth, ring.getHeight() });

    const auto first = firstBucketFor (tile);
    const auto last = lastBucketFor (tile);

    if (first > last)
        return;

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (slotX, 0, tileWidth, ring.getHeight());
    g.addTransform (juce::AffineTransform::scale (scale).translated (0.0f, (float) -rowTop));

    buildPaths (first, last, tile, slotX);

    const auto f = opacity;
    const auto& upper = layout.upper;
    const auto& lane = layout.lane;

    // 1. Input peak: bright at the outer edge, fading towards the centre line.
    inPeakGradient.point1 = { 0.0f, upper.getY() };
    inPeakGradient.point2 = { 0.0f, upper.getCentreY() };
    inPeakGradient.setColour (0, colours.input.withAlpha (0.26f * f));
    inPeakGradient.setColour (1, colours.input.withAlpha (0.05f * f));
    inPeakGradient.setColour (2, colours.input.withAlpha (0.26f * f));
    g.setGradientFill (inPeakGradient);
    g.fillPath (inPeakPath);
    g.setColour (colours.input.withAlpha (0.8f * f));
    g.strokePath (inPeakPath, envelopeStroke);

    // 2. Input RMS, 3. what the duck removed, 4. output peak, 5. output RMS.
    g.setColour (colours.input.withAlpha (0.28f * f));
    g.fillPath (inRmsPath);
    g.setColour (colours.accent.withAlpha (0.2f * f));
    g.fillPath (removedBandPath);
    g.setColour (colours.output.withAlpha (0.1f * f));
    g.fillPath (outPeakPath);
    g.setColour (colours.output.withAlpha (0.95f * f));
    g.strokePath (outPeakPath, outputStroke);
    g.setColour (colours.output.withAlpha (0.22f * f));
    g.fillPath (outRmsPath);

    // The duck lane: the ducked area, then the curve with its glow.
    duckedAreaGradient.point1 = { 0.0f, lane.getY() };
    duckedAreaGradient.point2 = { 0.0f, lane.getBottom() };
    duckedAreaGradient.setColour (0, colours.accent.withAlpha (0.06f * f));
    duckedAreaGradient.setColour (1, colours.accent.withAlpha (0.34f * f));
    g.setGradientFill (duckedAreaGradient);
    g.fillPath (gainAreaPath);
    g.setColour (colours.accent.withAlpha (0.22f * f));
    g.strokePath (gainCurvePath, gainGlowStroke);
    g.setColour (colours.accent.withAlpha (0.95f * f));
    g.strokePath (gainCurvePath, gainStroke);

    drawDips (g, first, last, tile, slotX);
}

void VisualiserLiveLayers::buildPaths (std::int64_t first, std::int64_t last, std::int64_t tile, int slotX)
{
    const auto& upper = layout.upper;
    const auto& lane = layout.lane;
    const auto centreY = upper.getCentreY();
    const auto halfHeight = juce::jmax (upper.getHeight() / 2.0f - 2.0f, 0.0f);

    const auto level = [] (const Bucket& b, int series)
    {
        switch (series)
        {
            case 0:  return b.inPeak;
            case 1:  return b.inRms;
            case 2:  return b.outPeak;
            default: return b.outRms;
        }
    };

    // Envelopes: mirrored about the centre line, along the top left to right and back below.
    const std::array<juce::Path*, 4> envelopes { &inPeakPath, &inRmsPath, &outPeakPath, &outRmsPath };

    for (int s = 0; s < 4; ++s)
    {
        auto& path = *envelopes[(size_t) s];
        path.clear();

        for (auto b = first; b <= last; ++b)
        {
            const auto p = juce::Point<float> (ringX (b, tile, slotX), centreY - envelopeAmplitude (level (*bucketAt (b), s)) * halfHeight);

            if (b == first)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }

        for (auto b = last; b >= first; --b)
            path.lineTo (ringX (b, tile, slotX), centreY + envelopeAmplitude (level (*bucketAt (b), s)) * halfHeight);

        path.closeSubPath();
    }

    // What the duck removed: between the input peak and the lower of the two peaks.
    removedBandPath.clear();

    for (auto side : { -1.0f, 1.0f })
    {
        for (auto b = first; b <= last; ++b)
        {
            const auto p = juce::Point<float> (ringX (b, tile, slotX), centreY + side * envelopeAmplitude (bucketAt (b)->inPeak) * halfHeight);

            if (b == first)
                removedBandPath.startNewSubPath (p);
            else
                removedBandPath.lineTo (p);
        }

        for (auto b = last; b >= first; --b)
        {
            const auto* bucket = bucketAt (b);
            const auto lower = juce::jmin (envelopeAmplitude (bucket->inPeak), envelopeAmplitude (bucket->outPeak));
            removedBandPath.lineTo (ringX (b, tile, slotX), centreY + side * lower * halfHeight);
        }

        removedBandPath.closeSubPath();
    }

    // The gain curve, and the ducked area it closes with the 0 dB line.
    gainCurvePath.clear();
    gainAreaPath.clear();

    for (auto b = first; b <= last; ++b)
    {
        const juce::Point<float> p { ringX (b, tile, slotX), laneLevelY (lane, bucketAt (b)->gainDb) };

        if (b == first)
        {
            gainCurvePath.startNewSubPath (p);
            gainAreaPath.startNewSubPath (p);
        }
        else
        {
            gainCurvePath.lineTo (p);
            gainAreaPath.lineTo (p);
        }
    }

    gainAreaPath.lineTo (ringX (last, tile, slotX), lane.getY());
    gainAreaPath.lineTo (ringX (first, tile, slotX), lane.getY());
    gainAreaPath.closeSubPath();
}

//==============================================================================
bool VisualiserLiveLayers::isDipCandidate (std::int64_t b) const noexcept
{
    if (! isValid (b - 2) || ! isValid (b + 2))
        return false;

    const auto gain = bucketAt (b)->gainDb;
    return gain < bucketAt (b - 2)->gainDb && gain <= bucketAt (b + 2)->gainDb && gain < -3.0f;
}

void VisualiserLiveLayers::findMarkedDips()
{
    // The bottom of each distinct duck gets a dot, but not so densely that the dots merge: the
    // first candidate of each slot of spacing + 1 buckets, unless it lies within the spacing of
    // the previous slot's first candidate. Slots are fixed in absolute buckets, so a dot never
    // comes or goes as the display scrolls, and two dots are always more than the spacing apart.
    markedDips.clear();
    const auto slotSize = (std::int64_t) minDipSpacing + 1;
    auto lastSlot = noBucket, lastSlotFirst = noBucket;

    for (auto b = validFirst + 2; b <= validLast - 2; ++b)
    {
        if (! isDipCandidate (b))
            continue;

        const auto slot = floorDiv (b, slotSize);

        if (slot == lastSlot)
            continue;

        const auto previous = lastSlot == slot - 1 ? lastSlotFirst : noBucket;

        if (previous == noBucket || b - previous > minDipSpacing)
            markedDips.push_back (b);

        lastSlot = slot;
        lastSlotFirst = b;
    }
}

void VisualiserLiveLayers::drawDips (juce::Graphics& g, std::int64_t first, std::int64_t last, std::int64_t tile, int slotX)
{
    const auto [begin, end] = dipsWithin (first, last);

    for (auto i = begin; i < end; ++i)
    {
        const auto b = markedDips[i];
        const juce::Point<float> dip { ringX (b, tile, slotX), laneLevelY (layout.lane, bucketAt (b)->gainDb) };
        g.setColour (colours.accent.withAlpha (0.3f * opacity));
        g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (dip));
        g.setColour (colours.accent.withAlpha (0.95f * opacity));
        g.fillEllipse (juce::Rectangle<float> (4.6f, 4.6f).withCentre (dip));
    }
}

//==============================================================================
void VisualiserLiveLayers::draw (juce::Graphics& g) const
{
    if (! ring.isValid())
        return;

    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    const auto ringWidth = (std::int64_t) ring.getWidth();
    const auto end = (std::int64_t) clipRight + screenOffset;

    // The kept columns run on at the start of the ring where they pass its end.
    for (auto p = (std::int64_t) clipLeft + screenOffset; p < end;)
    {
        const auto ringColumn = positiveModulo (p, ringWidth);
        const auto columns = juce::jmin (end - p, ringWidth - ringColumn);
        const auto piece = ring.getClippedImage ({ (int) ringColumn, 0, (int) columns, ring.getHeight() });
        g.drawImageTransformed (piece, juce::AffineTransform::translation ((float) (p - screenOffset), (float) rowTop)
                                           .scaled (1.0f / scale));
        p += columns;
    }
}
} // namespace embervault::gui
