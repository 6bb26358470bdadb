/*
 * Shrinks a history series to roughly one value per pixel and maps buckets and levels to drawing
 * coordinates, keeping no state between calls.
 */
#include "VisualiserSeries.h"

#include <cmath>

namespace embervault::gui
{
int decimationBucketCount (float width) noexcept
{
    // NaN fails the comparison and gives 16; casting it to int would be undefined.
    if (! std::isfinite (width))
        return width > 0.0f ? 1024 : 16;

    return (int) juce::jlimit (16.0f, 1024.0f, std::ceil (width));
}

int decimateSeries (const float* series, int numColumns, float width, DecimationMode mode,
                    std::vector<float>& buckets)
{
    const auto numBuckets = decimationBucketCount (width);
    const auto maximum = mode == DecimationMode::maximum;

    buckets.resize ((size_t) numBuckets);
    // A bucket that no column wins keeps this sentinel, as all do for a null or empty series.
    std::fill (buckets.begin(), buckets.end(), maximum ? -1.0e9f : 1.0e9f);

    if (series == nullptr || numColumns <= 0)
        return numBuckets;

    for (int i = 0; i < numColumns; ++i)
    {
        const auto v = series[i];
        // The 64-bit product cannot overflow; with 1024 columns and 300 buckets, column 1023 lands
        // in 299, the last.
        auto& bucket = buckets[(size_t) ((int64_t) i * numBuckets / numColumns)];

        // Comparisons with NaN are false, so a corrupt column never wins a bucket.
        if (maximum ? (v > bucket) : (v < bucket))
            bucket = v;
    }

    return numBuckets;
}

float bucketX (juce::Rectangle<float> rect, int bucket, int numBuckets) noexcept
{
    if (numBuckets < 2)
        return rect.getX();

    return rect.getX() + (float) bucket * rect.getWidth() / (float) (numBuckets - 1);
}

float envelopeAmplitude (float level) noexcept
{
    // The root lifts quiet levels: 0.25 draws at 0.5.
    return std::sqrt (juce::jlimit (0.0f, 1.0f, level));
}
} // namespace embervault::gui
