// The second pass of DuckEngine::process: applying the per-sample gains of a chunk to the
// channels, either to the whole band or through the Focus split.
#include "DuckEngine.h"
#include "FiniteValues.h"
#include "Float4.h"

#include <algorithm>
#include <cmath>

namespace dune
{
namespace
{
    const float butterworthDamping = std::sqrt (2.0f); // k = 1/Q with Q = 1/√2
} // namespace

void DuckEngine::applyWholeBand (float* const* channels, int numChannels, int start, int length) noexcept
{
    const float* const levels = levelScratch.data();

    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* const samples = channels[ch] + start;
        uint32_t nonFinite = 0;

        for (int i = 0; i < length; ++i)
        {
            const float out = samples[i] * levels[i];
            samples[i] = out;
            nonFinite |= isNonFinite (out) ? 1u : 0u;
        }

        if (nonFinite != 0)
            for (int i = 0; i < length; ++i)
                if (! std::isfinite (samples[i]))
                    samples[i] = 0.0f;
    }
}

void DuckEngine::applyFocusSplit (float* const* channels, int numChannels, int start, int length, SplitEnergy& energy) noexcept
{
    const float splitCoefficient = filterCoefficient;
    const float k = butterworthDamping;
    const float lpA1 = 1.0f / (1.0f + splitCoefficient * (splitCoefficient + k));
    const float lpA2 = splitCoefficient * lpA1;
    const float lpA3 = splitCoefficient * lpA2;
    const int splitChannels = std::min (numChannels, (int) shelfStates.size());

    const float* const gains = gainScratch.data();
    const float* const depths = depthScratch.data();
    float* const upper = upperGainScratch.data();
    float* const c1 = shelfA1Scratch.data();
    float* const c2 = shelfA2Scratch.data();
    float* const c3 = shelfA3Scratch.data();
    float* const cm1 = shelfM1Scratch.data();
    float* const cm2 = shelfM2Scratch.data();

    // The shelf coefficients of every sample first: independent of each other, so these passes
    // run four samples at a time; only the filter recursion below is sequential.
    // Pass A: the upper-band gain and the shelf's DC gain (ratio, kept in cm2 for pass B).
    #pragma omp simd
    for (int i = 0; i < length; ++i)
    {
        const float g = gains[i];

        // Focus 0: the whole band gets g; Focus 1: the band above the split is untouched.
        const float upperGain = g + depths[i] * (1.0f - g);

        // A low shelf whose DC gain (ratio) takes the lows from upperGain down to g. upperGain ≥ g,
        // so the ratio never exceeds 1; its floor keeps the coefficients finite.
        const float safeUpper = upperGain > 1.0e-6f ? upperGain : 1.0e-6f;
        const float ratio = g / safeUpper;
        upper[i] = upperGain;
        cm2[i] = ratio < 0.0001f ? 0.0001f : ratio;
    }

    // Pass B: the shelf's coefficients with one division. With a = √ratio and q = √a the shelf's
    // tuning is G/q, and 1/(1 + (G/q)² + k G/q) = a/D with D = a + G² + k G q.
    // (A separate pass: folded into pass A, the compiler splits the clamp into branches.)
    const float gSquared = splitCoefficient * splitCoefficient;
    const float gTimesK = splitCoefficient * k;
    #pragma omp simd
    for (int i = 0; i < length; ++i)
    {
        const float ratio = cm2[i];
        const float a = std::sqrt (ratio);
        const float q = std::sqrt (a);
        const float inverseD = 1.0f / (a + gSquared + gTimesK * q);

        c1[i] = a * inverseD;
        c2[i] = splitCoefficient * q * inverseD;
        c3[i] = gSquared * inverseD;
        cm1[i] = k * (a - 1.0f);
        cm2[i] = ratio - 1.0f;
    }

    const float* const mixes = mixScratch.data();
    const float* const trims = trimScratch.data();
    bool blewUp = false;

    // One channel's shelf and measuring low-pass for one sample. The filters are latency-bound
    // recursions, so the caller interleaves channels to keep several of them in flight.
    const auto filterSample = [&] (FilterState& shelf, FilterState& lp, float x, int i, double& inputEnergy, double& lowEnergy)
    {
        const float e = x - shelf.z2;
        const float band = c1[i] * shelf.z1 + c2[i] * e;
        const float low = shelf.z2 + c2[i] * shelf.z1 + c3[i] * e;
        shelf.z1 = 2.0f * band - shelf.z1;
        shelf.z2 = 2.0f * low - shelf.z2;
        const float ducked = upper[i] * (x + cm1[i] * band + cm2[i] * low);

        // The same structure as a plain low-pass measures the share of energy below the split.
        const float lpE = x - lp.z2;
        const float lpBand = lpA1 * lp.z1 + lpA2 * lpE;
        const float lpLow = lp.z2 + lpA2 * lp.z1 + lpA3 * lpE;
        lp.z1 = 2.0f * lpBand - lp.z1;
        lp.z2 = 2.0f * lpLow - lp.z2;
        lowEnergy += (double) lpLow * lpLow;
        inputEnergy += (double) x * x;

        float out = (mixes[i] * ducked + (1.0f - mixes[i]) * x) * trims[i];

        if (! std::isfinite (out))
        {
            // A filter blow-up must not persist: this filter restarts from rest at once, every
            // other one after the chunk.
            out = 0.0f;
            shelf = {};
            lp = {};
            blewUp = true;
        }

        return out;
    };

    int firstSingle = 0;

    if (splitChannels >= 2)
    {
        // Stereo: both shelves and both measuring low-passes share the same recursion, so they
        // run as the four lanes of one: [shelf L, shelf R, low-pass L, low-pass R].
        Float4 z1 = Float4::make (shelfStates[0].z1, shelfStates[1].z1, lowPassStates[0].z1, lowPassStates[1].z1);
        Float4 z2 = Float4::make (shelfStates[0].z2, shelfStates[1].z2, lowPassStates[0].z2, lowPassStates[1].z2);
        const Float4 lowPass1 = Float4::broadcast (lpA1), lowPass2 = Float4::broadcast (lpA2), lowPass3 = Float4::broadcast (lpA3);
        const Float4 two = Float4::broadcast (2.0f);
        Float4 energies = Float4::broadcast (0.0f); // [input L, input R, low L, low R], summed over the chunk
        float* const left = channels[0] + start;
        float* const right = channels[1] + start;

        for (int i = 0; i < length; ++i)
        {
            const float xL = left[i], xR = right[i];
            const Float4 x = Float4::make (xL, xR, xL, xR);
            const Float4 a2 = Float4::lowHalfThenHighHalf (Float4::broadcast (c2[i]), lowPass2);

            const Float4 e = x - z2;
            const Float4 band = Float4::lowHalfThenHighHalf (Float4::broadcast (c1[i]), lowPass1) * z1 + a2 * e;
            const Float4 low = z2 + a2 * z1 + Float4::lowHalfThenHighHalf (Float4::broadcast (c3[i]), lowPass3) * e;
            z1 = two * band - z1;
            z2 = two * low - z2;

            const Float4 measured = Float4::lowHalfThenHighHalf (x, low);
            energies = energies + measured * measured;

            // Lanes 0 and 1: the shelved, mixed and trimmed output of each channel.
            const float m = mixes[i];
            const Float4 shelved = x + Float4::broadcast (cm1[i]) * band + Float4::broadcast (cm2[i]) * low;
            const Float4 out = (Float4::broadcast (m * upper[i]) * shelved + Float4::broadcast (1.0f - m) * x)
                               * Float4::broadcast (trims[i]);
            const float outL = out.lane0(), outR = out.lane1();
            left[i] = outL;
            right[i] = outR;

            if (isNonFinite (outL) || isNonFinite (outR))
            {
                // A filter blow-up must not persist: both channels restart from rest at once, the
                // other filters after the chunk.
                left[i] = isNonFinite (outL) ? 0.0f : outL;
                right[i] = isNonFinite (outR) ? 0.0f : outR;
                z1 = z2 = energies = Float4::broadcast (0.0f);
                blewUp = true;
            }
        }

        shelfStates[0] = { z1.lane0(), z2.lane0() };
        shelfStates[1] = { z1.lane1(), z2.lane1() };
        lowPassStates[0] = { z1.lane2(), z2.lane2() };
        lowPassStates[1] = { z1.lane3(), z2.lane3() };
        energy.input += (double) energies.lane0() + (double) energies.lane1();
        energy.low += (double) energies.lane2() + (double) energies.lane3();
        firstSingle = 2;
    }

    for (int ch = firstSingle; ch < numChannels; ++ch)
    {
        float* const samples = channels[ch] + start;

        if (ch >= splitChannels)
        {
            // Channels without filter state take the duck on the whole band.
            for (int i = 0; i < length; ++i)
            {
                const float x = samples[i];
                const float out = (mixes[i] * gains[i] * x + (1.0f - mixes[i]) * x) * trims[i];
                samples[i] = std::isfinite (out) ? out : 0.0f;
            }
            continue;
        }

        FilterState shelf = shelfStates[(size_t) ch], lp = lowPassStates[(size_t) ch];
        double inputEnergy = 0.0, lowEnergy = 0.0;

        for (int i = 0; i < length; ++i)
            samples[i] = filterSample (shelf, lp, samples[i], i, inputEnergy, lowEnergy);

        shelfStates[(size_t) ch] = shelf;
        lowPassStates[(size_t) ch] = lp;
        energy.input += inputEnergy;
        energy.low += lowEnergy;
    }

    if (blewUp)
        clearFocusStates();
}
} // namespace dune
