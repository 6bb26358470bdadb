// The second pass of DuckEngine::process: applying the per-sample gains of a chunk to the
// channels, either to the whole band (when pass 1 has not already done so) or through the Focus split.
#include "DuckEngine.h"
#include "FiniteValues.h"
#include "FocusSplitStep.h"

#include <algorithm>
#include <cmath>

namespace dune
{
namespace
{
    const float butterworthDamping = std::sqrt (2.0f); // k = 1/Q with Q = 1/√2

    /** Mix, trim and focus depth of each sample of a chunk whose parameters move, as pass 1 kept them. */
    struct MovingSettings
    {
        const float *mixes, *trims, *depths;
        float mix (int i) const noexcept   { return mixes[i]; }
        float trim (int i) const noexcept  { return trims[i]; }
        float depth (int i) const noexcept { return depths[i]; }
    };

    /** The same for a chunk with steady parameters: one value each. */
    struct SteadySettings
    {
        float mixValue, trimValue, depthValue;
        float mix (int) const noexcept   { return mixValue; }
        float trim (int) const noexcept  { return trimValue; }
        float depth (int) const noexcept { return depthValue; }
    };

    /** The per-sample lists the Focus split reads, one FocusSample per index. */
    struct FocusRows
    {
        const float *shelfDecay, *shelfSlope, *shelfLowStep, *inputGain, *bandGain, *lowGain;

        FocusSample at (int i) const noexcept
        {
            return { shelfDecay[i], shelfSlope[i], shelfLowStep[i], inputGain[i], bandGain[i], lowGain[i] };
        }
    };

    /** Runs the Focus split over one chunk of the channels the lanes hold (each pointer at the chunk's
        start), from and back into their filter states, and adds their energy sums. Returns whether a
        filter blew up: that one restarts from rest at once, with its measurement; the caller clears
        every other one after the chunk. */
    template <typename Lanes>
    DUNE_INLINE_BODY bool runFocusSplit (float* const* samples, DuckEngine::FilterState* shelves,
                                         DuckEngine::FilterState* lowPasses, const FocusRows& rows,
                                         const FilterCoefficients<Lanes>& lowPass, int length,
                                         DuckEngine::SplitEnergy& energy) noexcept
    {
        FocusFilters<Lanes> filters;
        if constexpr (Lanes::channels == 1)
        {
            filters.z1 = { shelves[0].z1, lowPasses[0].z1 };
            filters.z2 = { shelves[0].z2, lowPasses[0].z2 };
        }
        else
        {
            filters.z1 = Float4::make (shelves[0].z1, shelves[1].z1, lowPasses[0].z1, lowPasses[1].z1);
            filters.z2 = Float4::make (shelves[0].z2, shelves[1].z2, lowPasses[0].z2, lowPasses[1].z2);
        }

        bool blewUp = false;

        const auto step = [&] (int i, Lanes x, const SampleLanes<Lanes>& values)
        {
            const Lanes out = focusSplitStep (filters, x, values);

            if (out.anyOutputNonFinite())
            {
                for (int ch = 0; ch < Lanes::channels; ++ch)
                    samples[ch][i] = isNonFinite (out.output (ch)) ? 0.0f : out.output (ch);

                filters = {};
                blewUp = true;
                return;
            }

            out.storeOutputs (samples, i);
        };

        int i = 0;
        if constexpr (Lanes::channels == 2)
        {
            // Four samples at a time: one load per list, a shuffle per coefficient and sample for
            // the filters, then each channel's four outputs mixed at once with the group's gains.
            // A group whose outputs are not all finite runs again sample by sample from where it
            // started, through the step above that repairs a blown-up filter.
            for (; i + 4 <= length; i += 4)
            {
                const FocusGroup group { Float4::load (rows.shelfDecay + i), Float4::load (rows.shelfSlope + i),
                                         Float4::load (rows.shelfLowStep + i), Float4::load (rows.inputGain + i),
                                         Float4::load (rows.bandGain + i), Float4::load (rows.lowGain + i) };
                const Float4 left = Float4::load (samples[0] + i), right = Float4::load (samples[1] + i);
                const Float4 firstPair = Float4::interleaveLow (left, right), secondPair = Float4::interleaveHigh (left, right);
                const auto groupStart = filters;

                const auto y0 = focusFilterStep<Lanes> (filters, Float4::lowHalfTwice (firstPair), group.filter<0> (lowPass));
                const auto y1 = focusFilterStep<Lanes> (filters, Float4::highHalfTwice (firstPair), group.filter<1> (lowPass));
                const auto y2 = focusFilterStep<Lanes> (filters, Float4::lowHalfTwice (secondPair), group.filter<2> (lowPass));
                const auto y3 = focusFilterStep<Lanes> (filters, Float4::highHalfTwice (secondPair), group.filter<3> (lowPass));

                Float4 bandLeft, bandRight, lowLeft, lowRight;
                Float4::firstTwoLanesOfFour (y0.doubledBand, y1.doubledBand, y2.doubledBand, y3.doubledBand, bandLeft, bandRight);
                Float4::firstTwoLanesOfFour (y0.doubledLow, y1.doubledLow, y2.doubledLow, y3.doubledLow, lowLeft, lowRight);
                const Float4 outLeft = focusMix (left, bandLeft, lowLeft, group.inputGain, group.bandGain, group.lowGain);
                const Float4 outRight = focusMix (right, bandRight, lowRight, group.inputGain, group.bandGain, group.lowGain);

                if (Float4::anyNonFinite (outLeft, outRight))
                {
                    filters = groupStart;
                    for (int j = i; j < i + 4; ++j)
                        step (j, Lanes::input (samples, j), SampleLanes<Lanes>::from (rows.at (j), lowPass));
                    continue;
                }

                outLeft.store (samples[0] + i);
                outRight.store (samples[1] + i);
            }
        }

        for (; i < length; ++i)
            step (i, Lanes::input (samples, i), SampleLanes<Lanes>::from (rows.at (i), lowPass));

        if constexpr (Lanes::channels == 1)
        {
            shelves[0] = { filters.z1.shelf, filters.z2.shelf };
            lowPasses[0] = { filters.z1.lowPass, filters.z2.lowPass };
        }
        else
        {
            shelves[0] = { filters.z1.lane0(), filters.z2.lane0() };
            shelves[1] = { filters.z1.lane1(), filters.z2.lane1() };
            lowPasses[0] = { filters.z1.lane2(), filters.z2.lane2() };
            lowPasses[1] = { filters.z1.lane3(), filters.z2.lane3() };
        }

        // Channel by channel, in channel order, whichever lanes carried them.
        for (int ch = 0; ch < Lanes::channels; ++ch)
        {
            energy.input += filters.inputEnergy (ch);
            energy.low += filters.lowEnergy (ch);
        }

        return blewUp;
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
            silenceNonFinite (&samples, 1, 0, length);
    }
}

void DuckEngine::silenceNonFinite (float* const* channels, int numChannels, int start, int length) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = start; i < start + length; ++i)
            if (! std::isfinite (channels[ch][i]))
                channels[ch][i] = 0.0f;
}

template <bool steadyParameters>
void DuckEngine::applyFocusSplit (float* const* channels, int numChannels, int start, int length, SplitEnergy& energy) noexcept
{
    if (vectors.isWide())
        focusSplitWide<steadyParameters> (channels, numChannels, start, length, energy);
    else
        focusSplitBody<steadyParameters> (channels, numChannels, start, length, energy);
}

template <bool steadyParameters>
DUNE_WIDE_TARGET void DuckEngine::focusSplitWide (float* const* channels, int numChannels, int start, int length,
                                                  SplitEnergy& energy) noexcept
{
    focusSplitBody<steadyParameters> (channels, numChannels, start, length, energy);
}

template <bool steadyParameters>
DUNE_INLINE_BODY void DuckEngine::focusSplitBody (float* const* channels, int numChannels, int start, int length,
                                                  SplitEnergy& energy) noexcept
{
    // Mix, the trim and the focus depth: the smoothers' targets for a steady chunk, otherwise
    // what pass 1 kept of each sample.
    const auto perSample = [this]
    {
        if constexpr (steadyParameters)
            return SteadySettings { mixSmoother.getTargetValue(), trimSmoother.getTargetValue(), focusSmoother.getTargetValue() };
        else
            return MovingSettings { mixScratch.data(), trims, depthScratch.data() };
    }();

    const float splitCoefficient = filterCoefficient;
    const float k = butterworthDamping;
    const float lowPassA1 = 1.0f / (1.0f + splitCoefficient * (splitCoefficient + k));
    const float lowPassDecay = 2.0f * splitCoefficient * (splitCoefficient + k) * lowPassA1;
    const float lowPassSlope = 2.0f * splitCoefficient * lowPassA1;
    const float lowPassLowStep = splitCoefficient * lowPassSlope;
    const int filteredChannels = std::min (numChannels, (int) shelfStates.size());

    const float* const gains = gainScratch.data();
    float* const upper = upperGainScratch.data();
    float* const shelfDecay = shelfDecayScratch.data();
    float* const shelfSlope = shelfSlopeScratch.data();
    float* const shelfLowStep = shelfLowStepScratch.data();
    float* const bandGain = bandGainScratch.data();
    float* const lowGain = lowGainScratch.data();

    // The shelf coefficients of every sample first: independent of each other, so these passes
    // run four samples at a time; only the filter recursion below is sequential.
    // Pass A: the upper-band gain and the shelf's DC gain (ratio, kept in lowGain for pass B).
    #pragma omp simd
    for (int i = 0; i < length; ++i)
    {
        const float g = gains[i];

        // Focus 0: the whole band gets g; Focus 1: the band above the split is untouched.
        const float upperGain = g + perSample.depth (i) * (1.0f - g);

        // A low shelf whose DC gain (ratio) takes the lows from upperGain down to g. upperGain ≥ g,
        // so the ratio never exceeds 1; its floor keeps the coefficients finite.
        const float safeUpper = upperGain > 1.0e-6f ? upperGain : 1.0e-6f;
        const float ratio = g / safeUpper;
        upper[i] = upperGain;
        lowGain[i] = ratio < 0.0001f ? 0.0001f : ratio;
    }

    // Pass B: the shelf's coefficients with one division. With a = √ratio and q = √a the shelf's
    // tuning is G/q, and a1 = 1/(1 + (G/q)² + k G/q) = a/D with D = a + G² + k G q, so that
    // 1 − a1 = (G² + k G q)/D, a2 = G q/D and a3 = G²/D. (A pass of its own: folded into pass A,
    // the loop stays scalar with GCC 12.)
    const float gSquared = splitCoefficient * splitCoefficient;
    const float gTimesK = splitCoefficient * k;
    #pragma omp simd
    for (int i = 0; i < length; ++i)
    {
        const float ratio = lowGain[i];
        const float a = std::sqrt (ratio);
        const float q = std::sqrt (a);
        const float inverseD = 1.0f / (a + gSquared + gTimesK * q);

        shelfDecay[i] = 2.0f * (gSquared + gTimesK * q) * inverseD;
        shelfSlope[i] = 2.0f * splitCoefficient * q * inverseD;
        shelfLowStep[i] = 2.0f * gSquared * inverseD;

        // The output, (mix · upperGain · (x + k(a − 1) band + (ratio − 1) low) + (1 − mix) x) · trim,
        // as one gain per signal (the filter step hands over band and low doubled).
        const float wet = perSample.mix (i) * upper[i] * perSample.trim (i);
        const float dry = (1.0f - perSample.mix (i)) * perSample.trim (i);
        upper[i] = wet + dry;
        bandGain[i] = 0.5f * wet * (k * (a - 1.0f));
        lowGain[i] = 0.5f * wet * (ratio - 1.0f);
    }

    const FocusRows rows { shelfDecay, shelfSlope, shelfLowStep, upper, bandGain, lowGain };
    bool blewUp = false;
    int firstSingle = 0;

    float* chunk[2] = {};
    if (filteredChannels >= 2)
    {
        // Stereo: both shelves and both measuring low-passes share the same recursion, so they
        // run as the four lanes of one.
        chunk[0] = channels[0] + start;
        chunk[1] = channels[1] + start;
        const FilterCoefficients<TwoChannelLanes> lowPass { Float4::broadcast (lowPassDecay), Float4::broadcast (lowPassSlope),
                                                            Float4::broadcast (lowPassLowStep) };
        blewUp = runFocusSplit (chunk, shelfStates.data(), lowPassStates.data(), rows, lowPass, length, energy) || blewUp;
        firstSingle = 2;
    }

    for (int ch = firstSingle; ch < numChannels; ++ch)
    {
        float* const samples = channels[ch] + start;

        if (ch >= filteredChannels)
        {
            // Channels without filter state take the duck on the whole band.
            for (int i = 0; i < length; ++i)
            {
                const float x = samples[i];
                const float out = (perSample.mix (i) * gains[i] * x + (1.0f - perSample.mix (i)) * x) * perSample.trim (i);
                samples[i] = std::isfinite (out) ? out : 0.0f;
            }
            continue;
        }

        chunk[0] = samples;
        const FilterCoefficients<OneChannelLanes> lowPass { OneChannelLanes::broadcast (lowPassDecay),
                                                            OneChannelLanes::broadcast (lowPassSlope),
                                                            OneChannelLanes::broadcast (lowPassLowStep) };
        blewUp = runFocusSplit (chunk, shelfStates.data() + ch, lowPassStates.data() + ch, rows, lowPass, length, energy) || blewUp;
    }

    if (blewUp)
        clearFocusStates();
}

template void DuckEngine::applyFocusSplit<true> (float* const*, int, int, int, SplitEnergy&) noexcept;
template void DuckEngine::applyFocusSplit<false> (float* const*, int, int, int, SplitEnergy&) noexcept;
} // namespace dune
