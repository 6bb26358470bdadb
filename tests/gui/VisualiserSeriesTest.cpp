// Decimation of the history series and the scrolling cycle grid.

#include "gui/VisualiserCycleGrid.h"
#include "gui/VisualiserSeries.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace embervault::gui;

namespace
{
// Checks how a 1024-column series is reduced to one value per pixel bucket, and where the cycle
// grid puts its lines. The decimation tests plant a few odd columns in a constant series, pass it
// to decimateSeries and read the buckets from the vector it fills. The grid tests record the x and
// alpha that forEachCycleGridLine hands to its callback and compare them with positions worked out
// from cycle length, phase and index. The tests share only constants and stateless helpers, so
// their order does not matter.
constexpr int columns = 1024;

// Returned by value, so filled (x).data() points into a temporary that lasts just long enough for
// the call it is passed to; the pointer must not be kept.
std::array<float, columns> filled (float value)
{
    std::array<float, columns> series;
    series.fill (value);
    return series;
}
} // namespace

TEST (VisualiserDecimation, BucketCountIsOnePerPixelWithinSixteenTo1024)
{
    struct Case { float width; int buckets; };
    // Fractions round up: 712.2 gives 713, not 712. The count is held to 16..1024, and zero,
    // negative and NaN widths get 16.
    const Case cases[] = { { 0.0f, 16 }, { 5.0f, 16 }, { 15.2f, 16 }, { 16.5f, 17 }, { 712.0f, 712 },
                           { 712.2f, 713 }, { 1024.0f, 1024 }, { 3000.0f, 1024 }, { -8.0f, 16 },
                           { std::numeric_limits<float>::quiet_NaN(), 16 } };

    for (const auto& c : cases)
    {
        std::vector<float> buckets;
        EXPECT_EQ (decimateSeries (filled (0.5f).data(), columns, c.width, DecimationMode::maximum, buckets), c.buckets) << c.width;
        EXPECT_EQ ((int) buckets.size(), c.buckets) << c.width;
    }
}

TEST (VisualiserDecimation, EveryBucketReceivesAColumn)
{
    // With at most 1024 buckets no bucket may keep its +-1e9 start value.
    for (float width : { 5.0f, 16.0f, 100.0f, 333.0f, 712.0f, 1000.0f, 1023.0f, 1024.0f })
    {
        std::vector<float> buckets;
        // At width 1023 exactly one bucket gets two columns and the others one each, so a slip in
        // the mapping would leave a bucket empty.
        decimateSeries (filled (-6.0f).data(), columns, width, DecimationMode::minimum, buckets);

        for (auto v : buckets)
            ASSERT_FLOAT_EQ (v, -6.0f) << width;
    }
}

TEST (VisualiserDecimation, MaximumModeKeepsThePeakInItsBucket)
{
    auto series = filled (0.1f);
    series[500] = 0.9f;

    std::vector<float> buckets;
    decimateSeries (series.data(), columns, 5.0f, DecimationMode::maximum, buckets); // 16 buckets of 64 columns

    for (int j = 0; j < 16; ++j)
        EXPECT_FLOAT_EQ (buckets[(size_t) j], j == 500 / 64 ? 0.9f : 0.1f) << j;
}

TEST (VisualiserDecimation, DeepestGainSurvivesWhereverItFalls)
{
    // A single deep column must appear in exactly the bucket floor (i * k / 1024) for any width.
    for (float width : { 16.0f, 100.0f, 712.0f, 1000.0f })
    {
        for (int column : { 0, 1, 63, 123, 511, 512, 777, 1022, 1023 })
        {
            auto gain = filled (-3.0f);
            gain[(size_t) column] = -30.0f;
            // The modulo wraps the neighbour of column 1023 round to column 0.
            gain[(size_t) ((column + 1) % columns)] = -0.5f; // a shallower neighbour must not win

            std::vector<float> buckets;
            const auto k = decimateSeries (gain.data(), columns, width, DecimationMode::minimum, buckets);
            // Multiplying first matters in integer arithmetic: column 777 at 712 buckets gives
            // 553224 / 1024 = 540, while column / columns would be 0.
            const auto expectedBucket = column * k / columns;

            for (int j = 0; j < k; ++j)
                if (j == expectedBucket)
                    ASSERT_FLOAT_EQ (buckets[(size_t) j], -30.0f) << width << " column " << column;
                else
                    ASSERT_GT (buckets[(size_t) j], -30.0f) << width << " column " << column << " bucket " << j;
        }
    }
}

TEST (VisualiserDecimation, NanColumnsNeverWinAndStorageIsReused)
{
    auto series = filled (0.25f);
    series[10] = std::numeric_limits<float>::quiet_NaN();

    std::vector<float> buckets;
    // 1024 is the largest bucket count, so no width below can outgrow this capacity. The pointer
    // is taken afterwards because reserve itself may move the storage.
    buckets.reserve (1024);
    const auto* storage = buckets.data();

    for (float width : { 712.0f, 16.0f, 1024.0f, 300.0f })
    {
        decimateSeries (series.data(), columns, width, DecimationMode::maximum, buckets);
        // At width 16, column 10 shares bucket 0 with 63 ordinary columns, so the NaN has to lose
        // to 0.25 there.
        EXPECT_FALSE (std::isnan (buckets[0]));
        EXPECT_EQ (buckets.data(), storage) << "a reserved buffer must not reallocate";
    }
}

TEST (VisualiserDecimation, BucketsSpanTheRectangleEdgeToEdge)
{
    const juce::Rectangle<float> rect { 12.0f, 0.0f, 712.0f, 10.0f };
    EXPECT_FLOAT_EQ (bucketX (rect, 0, 712), 12.0f);
    EXPECT_FLOAT_EQ (bucketX (rect, 711, 712), 724.0f);
    // Spacing is width / (buckets - 1), which puts the last bucket on the right edge: bucket 8 of
    // 17 lies 8/16 of the way along.
    EXPECT_FLOAT_EQ (bucketX (rect, 8, 17), 12.0f + 356.0f);

    EXPECT_FLOAT_EQ (envelopeAmplitude (0.25f), 0.5f);
    EXPECT_FLOAT_EQ (envelopeAmplitude (4.0f), 1.0f); // above full scale: full amplitude
    EXPECT_FLOAT_EQ (envelopeAmplitude (-1.0f), 0.0f);
}

//==============================================================================
namespace
{
struct Line
{
    float x, alpha;
};

std::vector<Line> gridLines (juce::Rectangle<float> area, float cycleSeconds, float phase, int index)
{
    std::vector<Line> lines;
    // Call order is kept, and the tests index by it: fixed lines come left to right, cycle lines
    // newest (rightmost) first.
    forEachCycleGridLine (area, cycleSeconds, phase, index, [&] (float x, float alpha) { lines.push_back ({ x, alpha }); });
    return lines;
}

const juce::Rectangle<float> area { 12.0f, 10.0f, 712.0f, 210.0f };
} // namespace

TEST (VisualiserCycleGrid, FixedSecondLinesForUnusableCycles)
{
    for (float cycle : { 0.0f, -1.0f, 16.5f, 100.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        // The phase and index are deliberately non-zero: they must not shift the fallback lines,
        // which stay one second (712 / 4 = 178 px) apart.
        const auto lines = gridLines (area, cycle, 0.3f, 7);
        ASSERT_EQ (lines.size(), 5u) << cycle;

        for (int i = 0; i < 5; ++i)
        {
            EXPECT_FLOAT_EQ (lines[(size_t) i].x, 12.0f + 178.0f * (float) i);
            EXPECT_FLOAT_EQ (lines[(size_t) i].alpha, cycleGridFixedAlpha);
        }
    }

    EXPECT_TRUE (gridLines (area, 1.0e-6f, 0.0f, 0).empty()); // under 0.001 px per cycle: nothing
}

TEST (VisualiserCycleGrid, EveryCycleStartWhenTheyAreFarApart)
{
    // 0.5 s cycles over four seconds of 712 px: 89 px per cycle, newest start a quarter cycle ago.
    const auto lines = gridLines (area, 0.5f, 0.25f, 10);
    // The newest line is at 701.75 and the eighth at 78.75; a ninth would be at -10.25, left of
    // the area.
    ASSERT_EQ (lines.size(), 8u);

    for (size_t k = 0; k < lines.size(); ++k)
    {
        EXPECT_NEAR (lines[k].x, 724.0f - 0.25f * 89.0f - 89.0f * (float) k, 1.0e-3f);
        const auto cycle = 10 - (int) k;
        EXPECT_FLOAT_EQ (lines[k].alpha, cycle % 4 == 0 ? cycleGridBrightAlpha : cycleGridAlpha) << cycle;
    }
}

TEST (VisualiserCycleGrid, ShortCyclesAreThinnedAndBrightLinesStayOnMultiplesOfFourF)
{
    // For each line, recover its absolute cycle number from its position alone: cycle c starts
    // (index - c + phase) cycles before now. That must be a multiple of the stride f, bright
    // exactly on multiples of 4f, and every such start inside the area must be drawn.
    for (float cycleSeconds : { 0.02f, 0.035f, 0.05f, 0.11f })
    {
        const auto cyclePixels = cycleSeconds * area.getWidth() / 4.0f;
        const auto f = cycleGridStride (cyclePixels);
        ASSERT_GE ((float) f * cyclePixels, 10.0f);
        ASSERT_LT ((float) (f - 1) * cyclePixels, 10.0f);

        // Scroll through several cycles in steps of a fifth of a cycle, including negative counts.
        for (int index = -9; index < 40; ++index)
        {
            for (float phase : { 0.0f, 0.2f, 0.4f, 0.6f, 0.8f })
            {
                SCOPED_TRACE (juce::String (cycleSeconds) + " s, cycle " + juce::String (index) + " phase " + juce::String (phase));
                const auto lines = gridLines (area, cycleSeconds, phase, index);
                int expectedCount = 0;

                for (int c = index; c > index - 4000; --c)
                {
                    const auto x = area.getRight() - ((float) (index - c) + phase) * cyclePixels;

                    if (x < area.getX() - 1.0f)
                        break;

                    // In C++ % keeps the sign of the dividend, so f is added to bring negative
                    // cycles into 0..f-1: -7 with f = 3 gives -1, then 2.
                    if (((c % f) + f) % f == 0 && x <= area.getRight() + 1.0f)
                        ++expectedCount;
                }

                ASSERT_EQ ((int) lines.size(), expectedCount);

                for (size_t k = 0; k < lines.size(); ++k)
                {
                    const auto cyclesBack = (area.getRight() - lines[k].x) / cyclePixels - phase;
                    const auto cycle = index - (int) std::lround (cyclesBack);
                    // Rounding would hide a misplaced line, so the unrounded value must itself be
                    // close to a whole number of cycles.
                    ASSERT_NEAR (cyclesBack, std::round (cyclesBack), 1.0e-2f);
                    ASSERT_EQ (((cycle % f) + f) % f, 0) << "line " << k;

                    const auto bright = ((cycle % (4 * f)) + 4 * f) % (4 * f) == 0;
                    ASSERT_FLOAT_EQ (lines[k].alpha, bright ? cycleGridBrightAlpha : cycleGridAlpha) << "cycle " << cycle;

                    if (k > 0)
                        ASSERT_GE (lines[k - 1].x - lines[k].x, 10.0f - 1.0e-3f);
                }
            }
        }
    }
}
