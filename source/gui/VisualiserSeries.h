#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace embervault::gui
{
/** Envelopes keep the loudest column of each bucket; the gain keeps the deepest reduction, so
    no short duck disappears when four seconds are squeezed into a few hundred pixels. */
enum class DecimationMode
{
    maximum,
    minimum
};

/** One bucket per pixel column: ceil(width) clamped to 16..1024. */
int decimationBucketCount (float width) noexcept;

/** Reduces a 1024-column history series (oldest first) to decimationBucketCount (width) buckets
    in `buckets`. The vector is resized within its capacity: reserve 1024 once and no call
    allocates again. NaN columns are skipped. Returns the bucket count. */
int decimateSeries (const float* series, int numColumns, float width, DecimationMode mode,
                    std::vector<float>& buckets);

/** Horizontal position of a bucket: the first on the left edge, the last on the right edge. */
float bucketX (juce::Rectangle<float> rect, int bucket, int numBuckets) noexcept;

/** Amplitude (0..1) of a linear level on the envelopes' square-root scale. */
float envelopeAmplitude (float level) noexcept;
} // namespace embervault::gui
