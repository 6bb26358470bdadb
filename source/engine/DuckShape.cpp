#include "DuckShape.h"

#include "FiniteValues.h"
#include "Float4.h"

#include <algorithm>
#include <cmath>

namespace dune
{
bool DuckShape::build (float attack, float hold, float curve, float minimumAttack) noexcept
{
    attack        = finiteOr (attack, 0.1f);
    hold          = finiteOr (hold, 0.0f);
    curve         = finiteOr (curve, 0.5f);
    minimumAttack = finiteOr (minimumAttack, 0.0f);

    if (attack == cachedAttack && hold == cachedHold && curve == cachedCurve && minimumAttack == cachedMinimumAttack)
        return false;

    cachedAttack = attack;
    cachedHold = hold;
    cachedCurve = curve;
    cachedMinimumAttack = minimumAttack;

    // Attack spans 0.6 % to 30 % of the cycle, but never less than the minimum that keeps
    // the dip from clicking at short cycles; Hold spans 0 to 45 %.
    float riseLength = std::max (std::clamp (minimumAttack, 0.0f, 0.4f), 0.006f + 0.294f * std::clamp (attack, 0.0f, 1.0f));
    float holdLength = 0.45f * std::clamp (hold, 0.0f, 1.0f);

    // The release always keeps at least 15 % of the cycle.
    if (riseLength + holdLength > 0.85f)
    {
        const float scale = 0.85f / (riseLength + holdLength);
        riseLength *= scale;
        holdLength *= scale;
    }

    rise = riseLength;
    holdEndFraction = riseLength + holdLength;
    const float exponent = 1.0f + 5.0f * std::clamp (curve, 0.0f, 1.0f);
    const float releaseLength = 1.0f - holdEndFraction;

    shapeSum = 0.0;
    shapeSumSquares = 0.0;
    shapeMin = 1.0f;
    shapeMax = 0.0f;

    for (int i = 0; i < tableSize; ++i)
    {
        const float x = static_cast<float> (i) / static_cast<float> (tableSize);
        float w;

        if (x < riseLength)
            w = smootherstep (x / riseLength);
        else if (x < holdEndFraction)
            w = 1.0f;
        else
            w = std::pow (1.0f - std::clamp (smootherstep ((x - holdEndFraction) / releaseLength), 0.0f, 1.0f), exponent);

        w = std::clamp (w, 0.0f, 1.0f);
        table[(size_t) i] = w;
        shapeSum += w;
        shapeSumSquares += static_cast<double> (w) * w;
        shapeMin = std::min (shapeMin, w);
        shapeMax = std::max (shapeMax, w);
    }

    for (int i = 0; i < wrapEntries; ++i)
        table[(size_t) (tableSize + i)] = table[(size_t) i];

    return true;
}

void DuckShape::lookupRun (float base, float step, int n, float* out) const noexcept
{
    int j = 0;

#if DUNE_FLOAT4_SSE
    if (std::abs (step) * static_cast<float> (tableSize) <= runFastStep)
    {
        // Positions and weights exactly as interpolate() computes them, four at a time. Within a
        // group the truncated table positions differ by one at most (three steps cover less than
        // an entry), so the group's segments all lie in the four entries from the smallest of them.
        const bool backwards = step < 0.0f;
        const __m128 baseV = _mm_set1_ps (base), stepV = _mm_set1_ps (step);
        const __m128 sizeV = _mm_set1_ps (static_cast<float> (tableSize)), oneV = _mm_set1_ps (1.0f);
        __m128i index = _mm_setr_epi32 (0, 1, 2, 3);
        const __m128i four = _mm_set1_epi32 (4);

        for (; j + 4 <= n; j += 4, index = _mm_add_epi32 (index, four))
        {
            const __m128 u = _mm_add_ps (baseV, _mm_mul_ps (_mm_cvtepi32_ps (index), stepV));
            const __m128 p = _mm_mul_ps (sizeV, u);
            const __m128i k = _mm_cvttps_epi32 (p);
            const __m128 f = _mm_sub_ps (p, _mm_cvtepi32_ps (k));

            const int lowest = backwards ? _mm_cvtsi128_si32 (_mm_shuffle_epi32 (k, _MM_SHUFFLE (3, 3, 3, 3)))
                                         : _mm_cvtsi128_si32 (k);
            const __m128 window = _mm_loadu_ps (table.data() + (lowest & (tableSize - 1)));
            const __m128 first = _mm_shuffle_ps (window, window, _MM_SHUFFLE (0, 0, 0, 0));
            const __m128 second = _mm_shuffle_ps (window, window, _MM_SHUFFLE (1, 1, 1, 1));
            const __m128 third = _mm_shuffle_ps (window, window, _MM_SHUFFLE (2, 2, 2, 2));

            // Lanes one entry further on take the next segment.
            const __m128 further = _mm_castsi128_ps (_mm_cmpeq_epi32 (k, _mm_set1_epi32 (lowest + 1)));
            const __m128 left = _mm_or_ps (_mm_and_ps (further, second), _mm_andnot_ps (further, first));
            const __m128 right = _mm_or_ps (_mm_and_ps (further, third), _mm_andnot_ps (further, second));

            _mm_storeu_ps (out + j, _mm_add_ps (_mm_mul_ps (_mm_sub_ps (oneV, f), left), _mm_mul_ps (f, right)));
        }
    }
#endif

    #pragma omp simd
    for (int rest = j; rest < n; ++rest)
        out[rest] = lookupNonNegative (base + (float) rest * step);
}
} // namespace dune
