#pragma once

#include "VisualiserGeometry.h"
#include "VisualiserState.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace embervault::gui
{
/** The display's live layers: the input and output envelopes with the removed band, and the
    duck lane's area, curve and dips. They are drawn once per history bucket and kept, because
    per tick only a few new columns arrive.

    Buckets are anchored to absolute history columns: bucket b holds every column c with
    floor (c × k / 1024) = b, k being one bucket per pixel of the plotting area's width. A
    bucket keeps its value once its columns are written, so what was drawn for it stays right
    while the display scrolls.

    The drawing lives in a ring image at physical resolution, cut into tiles of fixed absolute
    position. A tile is drawn again only when a bucket it depends on changed, and always from
    the buckets alone, so a tile drawn over many ticks equals the same tile drawn at once.
    Painting blits the ring in at most two pieces, at whole physical pixels. */
class VisualiserLiveLayers
{
public:
    struct Colours
    {
        juce::Colour accent, input, output;
    };

    explicit VisualiserLiveLayers (Colours);

    /** Brings the kept drawing up to date with the state's history, for a component of
        width × height laid out as `layout`, `scale` physical pixels per unit and the live
        layers' opacity. A new size, scale or opacity starts the drawing afresh. */
    void update (const VisualiserState&, const VisualiserLayout&, float width, float height, float scale, float opacity);

    /** Draws the kept layers over the plotting area, into a context in component coordinates
        at the scale last given to update. */
    void draw (juce::Graphics&) const;

    /** How far outside the plotting area the layers reach (dips' dots, stroke ends). */
    static constexpr float overhang = 6.0f;

    /** Tiles drawn since construction: each update draws only the ones that changed. */
    int getTilesDrawn() const noexcept { return tilesDrawn; }

    /** The five per-update bucket buffers: their storage is reserved once. */
    std::vector<const void*> getBufferAddresses() const;

private:
    static constexpr std::int64_t noBucket = INT64_MIN;
    static constexpr int tileWidth = 32;          // physical pixels
    static constexpr int bucketCapacity = 4096;   // buckets kept: four times the widest display

    struct Bucket
    {
        std::int64_t id = noBucket;   // absolute bucket number this slot holds
        bool valid = false;           // its columns are in the current history
        std::uint32_t changedAt = 0;  // update count of its last change, valid or not
        float inPeak = 0.0f, inRms = 0.0f, outPeak = 0.0f, outRms = 0.0f, gainDb = 0.0f;
    };

    static constexpr int maxDipsPerTile = 8;

    /** What a tile was drawn from: its pixels depend on nothing else. */
    struct Tile
    {
        std::int64_t id = noBucket;   // absolute tile number drawn in this slot
        std::uint32_t drawnAt = 0;
        std::int64_t first = 0, last = -1;               // the buckets drawn
        std::array<std::int64_t, maxDipsPerTile> dips {}; // the marked dips among them
        int numDips = -1;                                 // -1: too many to keep, draw again
    };

    void restart (int numBuckets, float width, float height, float scale, float opacity);
    void updateBuckets (const VisualiserState&);
    void drawChangedTiles();
    void drawTile (juce::Graphics&, std::int64_t tile, int slotX);
    void buildPaths (std::int64_t first, std::int64_t last, std::int64_t tile, int slotX);
    void drawDips (juce::Graphics&, std::int64_t first, std::int64_t last, std::int64_t tile, int slotX);

    const Bucket* bucketAt (std::int64_t b) const noexcept;
    bool isValid (std::int64_t b) const noexcept { return b >= validFirst && b <= validLast; }
    bool isDipCandidate (std::int64_t b) const noexcept;
    void findMarkedDips();
    float ringX (std::int64_t bucket, std::int64_t tile, int slotX) const noexcept;

    /** The buckets a tile draws: those whose shapes can reach it. */
    std::int64_t firstBucketFor (std::int64_t tile) const noexcept;
    std::int64_t lastBucketFor (std::int64_t tile) const noexcept;

    /** The marked dips among buckets first … last, as [begin, end) indices into markedDips. */
    std::pair<size_t, size_t> dipsWithin (std::int64_t first, std::int64_t last) const noexcept;

    Colours colours;

    // What the drawing was made for
    VisualiserLayout layout;
    float width = -1.0f, height = -1.0f, scale = 0.0f, opacity = -1.0f;
    int numBuckets = 0;
    double pitch = 1.0;                 // physical pixels from one bucket to the next
    int minDipSpacing = 0;

    std::vector<Bucket> buckets;        // bucketCapacity slots, bucket b at b mod capacity
    std::int64_t validFirst = 1, validLast = 0;
    std::vector<std::int64_t> markedDips;  // ascending, within the valid buckets
    std::uint32_t updates = 1;

    juce::Image ring;
    std::vector<Tile> tiles;            // one per tileWidth columns of the ring
    std::int64_t screenOffset = 0;      // absolute physical column − component physical column
    int clipLeft = 0, clipRight = 0, rowTop = 0, rowBottom = 0; // kept area, component physical pixels
    int tilesDrawn = 0;

    // Per-update storage, grown once and reused
    std::array<std::vector<float>, 5> fresh; // the history's buckets: in peak, in RMS, out peak, out RMS, gain
    juce::Path inPeakPath, inRmsPath, outPeakPath, outRmsPath, removedBandPath, gainCurvePath, gainAreaPath;
    juce::ColourGradient inPeakGradient, duckedAreaGradient;
};
} // namespace embervault::gui
