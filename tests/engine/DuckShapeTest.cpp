/*
 * Checks the table a DuckShape builds from attack, hold, curve and minimum attack, and the ways of
 * reading it. The table holds one cycle: a rise from 0 to 1, a hold at 1, then a release bent by
 * the curve. Each test builds its own shape and compares the reported lengths, statistics and
 * lookups with the table entries or with worked values. Lookup positions count in cycles, so whole
 * numbers wrap to the first entry.
 */
#include "engine/DuckShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using dune::DuckShape;

namespace
{
// The first four floats go to build in this order; the expected lengths are fractions of one
// cycle.
struct ShapeCase
{
    const char* why;
    float attack, hold, curve, minimumAttack;
    float expectedRise, expectedHoldEnd;
};

class ShapeGeometry : public ::testing::TestWithParam<ShapeCase> {};

TEST_P (ShapeGeometry, riseAndHoldEndFollowTheInputs)
{
    const auto c = GetParam();
    DuckShape shape;
    shape.build (c.attack, c.hold, c.curve, c.minimumAttack);

    EXPECT_NEAR (shape.riseLength(), c.expectedRise, 1.0e-6f) << c.why;
    EXPECT_NEAR (shape.holdEnd(), c.expectedHoldEnd, 1.0e-6f) << c.why;

    // The dip is complete at the end of the rise and stays complete until the hold ends.
    const int riseEnd = (int) std::ceil (c.expectedRise * DuckShape::tableSize);
    // Rounding the rise up and the hold end down keeps the loop to entries inside the plateau.
    // With Hold 0 the two ends coincide, so the loop checks nothing.
    const int holdEnd = (int) std::floor (c.expectedHoldEnd * DuckShape::tableSize);
    EXPECT_EQ (shape.valueAt (0), 0.0f) << c.why;
    for (int i = riseEnd; i < holdEnd; ++i)
        ASSERT_EQ (shape.valueAt (i), 1.0f) << c.why << " at " << i;
}

// The rise is 0.006 + 0.294 × Attack, or the minimum attack if that is longer; Hold adds up to
// 0.45. In the last row Attack 7 counts as 1, giving 0.3, and Hold -3 counts as 0, so the hold
// ends where the rise does.
INSTANTIATE_TEST_SUITE_P (Table, ShapeGeometry, ::testing::Values (
    ShapeCase { "defaults: 0.6 % + 29.4 % of Attack 0.1", 0.1f, 0.0f, 0.5f, 0.0f, 0.0354f, 0.0354f },
    ShapeCase { "Attack 0 is the 0.6 % floor", 0.0f, 0.0f, 0.5f, 0.0f, 0.006f, 0.006f },
    ShapeCase { "Attack 1, Hold 1: 0.3 + 0.45 needs no scaling", 1.0f, 1.0f, 0.5f, 0.0f, 0.3f, 0.75f },
    ShapeCase { "minimum attack wins over a short Attack", 0.0f, 0.0f, 0.5f, 0.2f, 0.2f, 0.2f },
    ShapeCase { "minimum attack caps at 0.4; with Hold 1 the sum is exactly 0.85, the largest holdEnd",
                0.0f, 1.0f, 0.5f, 0.9f, 0.4f, 0.85f },
    ShapeCase { "out-of-range inputs are clamped", 7.0f, -3.0f, 9.0f, -1.0f, 0.3f, 0.3f }));

TEST (DuckShape, curveRaisesTheReleaseToAPower)
{
    // At the middle of the release the smootherstep is 0.5, so w = 0.5^(1 + 5 × curve).
    for (const auto [curve, expected] : { std::pair { 0.0f, 0.5f }, { 0.5f, 0.0883883f }, { 1.0f, 0.015625f } })
    {
        DuckShape shape;
        shape.build (0.0f, 0.0f, curve, 0.0f);
        // Attack 0 and Hold 0 end the hold at 0.006, so the release spans 0.994 and its middle is
        // 0.503. Curve 0.5 gives 0.5^3.5, about 0.0884, there.
        const float middle = shape.holdEnd() + (1.0f - shape.holdEnd()) / 2.0f;
        EXPECT_NEAR (shape.lookup (middle), expected, 2.0e-3f) << "curve " << curve;
    }
}

TEST (DuckShape, lookupIsPeriodicAndInterpolates)
{
    DuckShape shape;
    shape.build (0.1f, 0.0f, 0.5f, 0.0f);

    EXPECT_EQ (shape.lookup (0.0f), shape.valueAt (0));
    EXPECT_EQ (shape.lookup (1.0f), shape.valueAt (0));
    EXPECT_EQ (shape.lookup (-3.0f), shape.valueAt (0));
    EXPECT_FLOAT_EQ (shape.lookup (-0.25f), shape.lookup (0.75f));
    EXPECT_FLOAT_EQ (shape.lookup (2.5f), shape.lookup (0.5f));

    // Halfway between two entries is their mean.
    const float x = (100.0f + 0.5f) / DuckShape::tableSize;
    EXPECT_NEAR (shape.lookup (x), 0.5f * (shape.valueAt (100) + shape.valueAt (101)), 1.0e-6f);

    // The step after the last entry interpolates towards the first one.
    const float last = (DuckShape::tableSize - 0.5f) / DuckShape::tableSize;
    EXPECT_NEAR (shape.lookup (last), 0.5f * (shape.valueAt (DuckShape::tableSize - 1) + shape.valueAt (0)), 1.0e-6f);

    // A tiny negative position rounds to exactly one cycle and must wrap to the first entry.
    EXPECT_NEAR (shape.lookup (-1.0e-9f), shape.valueAt (0), 1.0e-6f);
}

TEST (DuckShape, statisticsDescribeTheTable)
{
    DuckShape shape;
    shape.build (0.3f, 0.2f, 0.7f, 0.0f);

    double sum = 0.0, squares = 0.0;
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < DuckShape::tableSize; ++i)
    {
        const float w = shape.valueAt (i);
        ASSERT_GE (w, 0.0f);
        ASSERT_LE (w, 1.0f);
        sum += w;
        // The cast makes the product a double; a float square would be rounded before it is added
        // and could miss the 1e-9 tolerance.
        squares += (double) w * w;
        lowest = std::min (lowest, w);
        highest = std::max (highest, w);
    }

    EXPECT_NEAR (shape.sum(), sum, 1.0e-9);
    EXPECT_NEAR (shape.sumSquares(), squares, 1.0e-9);
    EXPECT_EQ (shape.minimum(), lowest);
    EXPECT_EQ (shape.maximum(), highest);
    EXPECT_EQ (highest, 1.0f);
}

TEST (DuckShape, rebuildsOnlyWhenAnInputChangesAndFallsBackFromNonFiniteInputs)
{
    DuckShape shape;
    EXPECT_FALSE (shape.hasBeenBuilt());
    EXPECT_TRUE (shape.build (0.1f, 0.0f, 0.5f, 0.0f));
    EXPECT_FALSE (shape.build (0.1f, 0.0f, 0.5f, 0.0f));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE (shape.build (nan, nan, inf, -inf)) << "non-finite inputs mean the defaults, which are already built";

    // A changed input counts even where the rise need not move: 0.001 is below the 0.0354 that
    // Attack 0.1 gives.
    EXPECT_TRUE (shape.build (0.1f, 0.0f, 0.5f, 0.001f));
    EXPECT_TRUE (std::isfinite (shape.sum()));
}
} // namespace

TEST (DuckShape, aRunOfLookupsGivesExactlyTheSingleLookups)
{
    // Steps in table entries per lookup: slow and fast forward, backward (an inverted duck), and
    // past the four-at-a-time limit; starts that cross the table's end, lengths that leave a rest.
    struct RunCase { float entriesPerStep, start; int length; };
    DuckShape shape;
    shape.build (0.02f, 0.1f, 0.7f, 0.0f);

    // Length 37 is 9 × 4 + 1, so one lookup is left over, and 3 never fills a group of four.
    // Backward runs start near one or two cycles to leave room for stepping down.
    for (const auto c : { RunCase { 0.182f, 0.0f, 512 }, RunCase { 0.299f, 0.93f, 4093 }, RunCase { 0.05f, 0.9995f, 37 },
                          RunCase { -0.182f, 1.9995f, 512 }, RunCase { -0.3f, 1.02f, 4095 }, RunCase { 0.31f, 0.5f, 300 },
                          RunCase { 3.7f, 0.0f, 1000 }, RunCase { -22.7f, 1.999f, 180 }, RunCase { 0.1f, 0.25f, 3 } })
    {
        const float step = c.entriesPerStep / DuckShape::tableSize;
        std::vector<float> run ((size_t) c.length);
        shape.lookupRun (c.start, step, c.length, run.data());

        // The expected position is start + j × step, computed afresh for each j; adding the step
        // repeatedly would gather rounding errors and break the exact comparison.
        for (int j = 0; j < c.length; ++j)
            ASSERT_EQ (run[(size_t) j], shape.lookupNonNegative (c.start + (float) j * step))
                << "step " << c.entriesPerStep << " from " << c.start << ", lookup " << j;
    }
}
