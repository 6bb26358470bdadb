// The second pass of DuckEngine::process: applying the per-sample gains of a chunk to the
// channels, either to the whole band or through the Focus split.
#include "DuckEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dune
{
namespace
{
    const float butterworthDamping = std::sqrt (2.0f); // k = 1/Q with Q = 1/√2

    /** NaN or infinite, tested on the bits so that the loop around it vectorises. */
    inline bool isNonFinite (float value) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return (bits & 0x7f800000u) == 0x7f800000u;
    }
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

    // The shelf coefficients of every sample first: independent of each other, so this pass
    // runs four samples at a time; only the filter recursion below is sequential.
    #pragma omp simd
    for (int i = 0; i < length; ++i)
    {
        const float g = gains[i];

        // Focus 0: the whole band gets g; Focus 1: the band above the split is untouched.
        const float upperGain = g + depths[i] * (1.0f - g);

        // A low shelf whose DC gain (ratio) takes the lows from upperGain down to g.
        const float safeUpper = upperGain > 1.0e-6f ? upperGain : 1.0f;
        float ratio = upperGain > 1.0e-6f ? g / safeUpper : 1.0f;
        ratio = ratio < 0.0001f ? 0.0001f : (ratio > 1.0f ? 1.0f : ratio);
        const float a = std::sqrt (ratio);
        const float gs = splitCoefficient / std::sqrt (a);
        const float a1 = 1.0f / (1.0f + gs * (gs + k));

        upper[i] = upperGain;
        c1[i] = a1;
        c2[i] = gs * a1;
        c3[i] = gs * gs * a1;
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
        // Stereo: both channels per sample, their states in registers.
        FilterState shelfL = shelfStates[0], lpL = lowPassStates[0], shelfR = shelfStates[1], lpR = lowPassStates[1];
        double inL = 0.0, lowL = 0.0, inR = 0.0, lowR = 0.0;
        float* const left = channels[0] + start;
        float* const right = channels[1] + start;

        for (int i = 0; i < length; ++i)
        {
            left[i] = filterSample (shelfL, lpL, left[i], i, inL, lowL);
            right[i] = filterSample (shelfR, lpR, right[i], i, inR, lowR);
        }

        shelfStates[0] = shelfL;
        lowPassStates[0] = lpL;
        shelfStates[1] = shelfR;
        lowPassStates[1] = lpR;
        energy.input += inL + inR;
        energy.low += lowL + lowR;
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
