#pragma once

// Four floats processed together: SSE where the target has it (every x86-64 build), a plain
// array elsewhere with the same results. Only the handful of operations the engine's filters
// need, so that four recursions can share one instruction stream.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    #define DUNE_FLOAT4_SSE 1
    #include <emmintrin.h>
#else
    #define DUNE_FLOAT4_SSE 0
    #include "FiniteValues.h"
#endif

namespace dune
{
struct Float4
{
#if DUNE_FLOAT4_SSE
    __m128 v;

    static Float4 make (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    static Float4 broadcast (float a) noexcept                       { return { _mm_set1_ps (a) }; }
    static Float4 load (const float* p) noexcept                     { return { _mm_loadu_ps (p) }; }
    void store (float* p) const noexcept                             { _mm_storeu_ps (p, v); }

    /** Lanes 0 and 1 of x twice; lanes 2 and 3 of x twice. */
    static Float4 lowHalfTwice (Float4 x) noexcept  { return { _mm_movelh_ps (x.v, x.v) }; }
    static Float4 highHalfTwice (Float4 x) noexcept { return { _mm_movehl_ps (x.v, x.v) }; }
    /** Lanes 0 and 1 of x and y interleaved: [x0, y0, x1, y1]; then lanes 2 and 3: [x2, y2, x3, y3]. */
    static Float4 interleaveLow (Float4 x, Float4 y) noexcept  { return { _mm_unpacklo_ps (x.v, y.v) }; }
    static Float4 interleaveHigh (Float4 x, Float4 y) noexcept { return { _mm_unpackhi_ps (x.v, y.v) }; }

    /** Lane j of x in every lane. */
    template <int j>
    static Float4 broadcastLane (Float4 x) noexcept { return { _mm_shuffle_ps (x.v, x.v, _MM_SHUFFLE (j, j, j, j)) }; }

    /** Lane j of x in lanes 0 and 1, then lanes 2 and 3 of y. */
    template <int j>
    static Float4 laneThenHighHalf (Float4 x, Float4 y) noexcept { return { _mm_shuffle_ps (x.v, y.v, _MM_SHUFFLE (3, 2, j, j)) }; }

    friend Float4 operator+ (Float4 x, Float4 y) noexcept { return { _mm_add_ps (x.v, y.v) }; }
    friend Float4 operator- (Float4 x, Float4 y) noexcept { return { _mm_sub_ps (x.v, y.v) }; }
    friend Float4 operator* (Float4 x, Float4 y) noexcept { return { _mm_mul_ps (x.v, y.v) }; }

    /** Lanes 0 and 1 of x, then lanes 2 and 3 of y. */
    static Float4 lowHalfThenHighHalf (Float4 x, Float4 y) noexcept
    {
        return { _mm_shuffle_ps (x.v, y.v, _MM_SHUFFLE (3, 2, 1, 0)) };
    }

    /** Lane 0 of a, b, c and d, then lane 1 of each: [a0, b0, c0, d0] and [a1, b1, c1, d1]. */
    static void firstTwoLanesOfFour (Float4 a, Float4 b, Float4 c, Float4 d, Float4& lane0s, Float4& lane1s) noexcept
    {
        const __m128 ab = _mm_unpacklo_ps (a.v, b.v), cd = _mm_unpacklo_ps (c.v, d.v); // [a0, b0, a1, b1], [c0, d0, c1, d1]
        lane0s = { _mm_movelh_ps (ab, cd) };
        lane1s = { _mm_movehl_ps (cd, ab) };
    }

    /** Whether lane 0 or lane 1 is NaN or infinite (x · 0 is NaN exactly for those). */
    bool anyOfFirstTwoNonFinite() const noexcept
    {
        const __m128 zeroed = _mm_mul_ps (v, _mm_setzero_ps());
        return (_mm_movemask_ps (_mm_cmpunord_ps (zeroed, zeroed)) & 3) != 0;
    }

    /** Whether any lane of x or y is NaN or infinite. */
    static bool anyNonFinite (Float4 x, Float4 y) noexcept
    {
        const __m128 zero = _mm_setzero_ps();
        return _mm_movemask_ps (_mm_cmpunord_ps (_mm_mul_ps (x.v, zero), _mm_mul_ps (y.v, zero))) != 0;
    }

    float lane0() const noexcept { return _mm_cvtss_f32 (v); }
    float lane1() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }
    float lane2() const noexcept { return _mm_cvtss_f32 (_mm_movehl_ps (v, v)); }
    float lane3() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3))); }
#else
    float v[4];

    static Float4 make (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    static Float4 broadcast (float a) noexcept                       { return { { a, a, a, a } }; }
    static Float4 load (const float* p) noexcept                     { return { { p[0], p[1], p[2], p[3] } }; }
    void store (float* p) const noexcept                             { for (int i = 0; i < 4; ++i) p[i] = v[i]; }

    static Float4 lowHalfTwice (Float4 x) noexcept  { return { { x.v[0], x.v[1], x.v[0], x.v[1] } }; }
    static Float4 highHalfTwice (Float4 x) noexcept { return { { x.v[2], x.v[3], x.v[2], x.v[3] } }; }
    static Float4 interleaveLow (Float4 x, Float4 y) noexcept  { return { { x.v[0], y.v[0], x.v[1], y.v[1] } }; }
    static Float4 interleaveHigh (Float4 x, Float4 y) noexcept { return { { x.v[2], y.v[2], x.v[3], y.v[3] } }; }

    template <int j>
    static Float4 broadcastLane (Float4 x) noexcept { return broadcast (x.v[j]); }

    template <int j>
    static Float4 laneThenHighHalf (Float4 x, Float4 y) noexcept { return { { x.v[j], x.v[j], y.v[2], y.v[3] } }; }

    friend Float4 operator+ (Float4 x, Float4 y) noexcept { return { { x.v[0] + y.v[0], x.v[1] + y.v[1], x.v[2] + y.v[2], x.v[3] + y.v[3] } }; }
    friend Float4 operator- (Float4 x, Float4 y) noexcept { return { { x.v[0] - y.v[0], x.v[1] - y.v[1], x.v[2] - y.v[2], x.v[3] - y.v[3] } }; }
    friend Float4 operator* (Float4 x, Float4 y) noexcept { return { { x.v[0] * y.v[0], x.v[1] * y.v[1], x.v[2] * y.v[2], x.v[3] * y.v[3] } }; }

    /** Lanes 0 and 1 of x, then lanes 2 and 3 of y. */
    static Float4 lowHalfThenHighHalf (Float4 x, Float4 y) noexcept { return { { x.v[0], x.v[1], y.v[2], y.v[3] } }; }

    static void firstTwoLanesOfFour (Float4 a, Float4 b, Float4 c, Float4 d, Float4& lane0s, Float4& lane1s) noexcept
    {
        lane0s = { { a.v[0], b.v[0], c.v[0], d.v[0] } };
        lane1s = { { a.v[1], b.v[1], c.v[1], d.v[1] } };
    }

    bool anyOfFirstTwoNonFinite() const noexcept { return isNonFinite (v[0]) || isNonFinite (v[1]); }

    static bool anyNonFinite (Float4 x, Float4 y) noexcept
    {
        bool any = false;
        for (int i = 0; i < 4; ++i)
            any = any || isNonFinite (x.v[i]) || isNonFinite (y.v[i]);
        return any;
    }

    float lane0() const noexcept { return v[0]; }
    float lane1() const noexcept { return v[1]; }
    float lane2() const noexcept { return v[2]; }
    float lane3() const noexcept { return v[3]; }
#endif
};

/** Running sums of the squares of each lane of a Float4, in double: the rounding of a sum of
    float squares would depend on the lane layout, a sum in double does not. */
struct Float4SquareSums
{
#if DUNE_FLOAT4_SSE
    __m128d lanes01 = _mm_setzero_pd(), lanes23 = _mm_setzero_pd();

    /** Lanes 0 and 1 of x and lanes 2 and 3 of y, without first gathering them into one register. */
    void addHalves (Float4 x, Float4 y) noexcept
    {
        const __m128d low = _mm_cvtps_pd (x.v), high = _mm_cvtps_pd (_mm_movehl_ps (y.v, y.v));
        lanes01 = _mm_add_pd (lanes01, _mm_mul_pd (low, low));
        lanes23 = _mm_add_pd (lanes23, _mm_mul_pd (high, high));
    }

    double lane (int index) const noexcept
    {
        const __m128d pair = index < 2 ? lanes01 : lanes23;
        return (index & 1) == 0 ? _mm_cvtsd_f64 (pair) : _mm_cvtsd_f64 (_mm_unpackhi_pd (pair, pair));
    }
#else
    double lanes[4] {};

    void addHalves (Float4 x, Float4 y) noexcept
    {
        for (int i = 0; i < 4; ++i)
        {
            const float value = i < 2 ? x.v[i] : y.v[i];
            lanes[i] += (double) value * value;
        }
    }

    double lane (int index) const noexcept { return lanes[index]; }
#endif

    /** Lanes 0 and 1 hold the input of each channel, lanes 2 and 3 its low band. */
    double input (int channel) const noexcept { return lane (channel); }
    double low (int channel) const noexcept   { return lane (2 + channel); }
};
} // namespace dune
