#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace dune
{
/** The duck's shape over one cycle: a periodic table of the reduction amount w(x) ∈ [0, 1]
    at x = i / 4096 of the cycle. The gain dips over the rise, stays down for the hold and
    recovers over the rest of the cycle along a smootherstep raised to the Curve exponent. */
class DuckShape
{
public:
    static constexpr int tableSize = 4096;

    /** Rebuilds the table when any input differs from the last build.
        Non-finite inputs fall back to 0.1, 0, 0.5 and 0. Returns true when the table changed. */
    bool build (float attack, float hold, float curve, float minimumAttack) noexcept;

    /** Linear interpolation into the periodic table; x is in cycles and may be any value. */
    float lookup (float x) const noexcept
    {
        return interpolate (x - std::floor (x));
    }

    /** The same for a position in double precision, as the per-sample loop has it; cheaper
        because it needs no float floor. Valid for |x| < 2^20 cycles. */
    float lookupCycle (double x) const noexcept
    {
        const double shifted = x + 1048576.0; // 2^20: positive, so truncation is the floor
        return interpolate ((float) (shifted - (double) static_cast<int64_t> (shifted)));
    }

    /** The same for a position already made non-negative, 0 ≤ u < 2^19 cycles: no floor at all,
        so a loop of these lookups vectorises. */
    float lookupNonNegative (float u) const noexcept { return interpolate (u); }

    /** lookupNonNegative (base + j · step) for j = 0 … n − 1 into out, with the same results.
        Every position must be non-negative. When a step covers at most 0.3 table entries, four
        neighbouring positions fall on two neighbouring segments of the table, so four lookups
        take one load and a choice instead of eight scattered loads. */
    void lookupRun (float base, float step, int n, float* out) const noexcept;

    bool hasBeenBuilt() const noexcept { return cachedAttack >= 0.0f; }

    double sum() const noexcept        { return shapeSum; }
    double sumSquares() const noexcept { return shapeSumSquares; }
    float minimum() const noexcept     { return shapeMin; }
    float maximum() const noexcept     { return shapeMax; }
    float holdEnd() const noexcept     { return holdEndFraction; }
    float riseLength() const noexcept  { return rise; }
    float valueAt (int index) const noexcept { return table[(size_t) (index & (tableSize - 1))]; }

    /** The largest step, in table entries per lookup, for which lookupRun takes its fast path. */
    static constexpr float runFastStep = 0.3f;

    /** The quintic smootherstep t³(10 − 15t + 6t²). */
    static float smootherstep (float t) noexcept { return t * t * t * (10.0f + t * (-15.0f + 6.0f * t)); }

private:
    /** u is a non-negative position in cycles; the index wraps, so whole cycles drop out. */
    float interpolate (float u) const noexcept
    {
        const float p = static_cast<float> (tableSize) * u;
        auto i = static_cast<int> (p);
        const float f = p - static_cast<float> (i);
        i &= tableSize - 1;
        const int j = (i + 1) & (tableSize - 1);
        return (1.0f - f) * table[(size_t) i] + f * table[(size_t) j];
    }

    float cachedAttack = -1.0f, cachedHold = -1.0f, cachedCurve = -1.0f, cachedMinimumAttack = -1.0f;
    double shapeSum = 0.0, shapeSumSquares = 0.0;
    float shapeMin = 0.0f, shapeMax = 0.0f;
    float holdEndFraction = 0.0f;
    float rise = 0.0f;
    // The table, followed by its first entries again, so that any four neighbours read in one go.
    static constexpr int wrapEntries = 3;
    std::array<float, tableSize + wrapEntries> table {};
};
} // namespace dune
