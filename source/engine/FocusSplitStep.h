#pragma once

#include "FiniteValues.h"
#include "Float4.h"

namespace dune
{
/** The Focus filters of one channel, as the two lanes of one recursion: its shelf, then its
    measuring low-pass. Float4 is the same for a channel pair: [shelf L, shelf R, low-pass L,
    low-pass R]. Both offer the handful of operations focusSplitStep needs. */
struct OneChannelLanes
{
    float shelf = 0.0f, lowPass = 0.0f;

    static constexpr int channels = 1;

    static OneChannelLanes broadcast (float a) noexcept { return { a, a }; }

    /** The shelf lane of x, then the low-pass lane of y. */
    static OneChannelLanes lowHalfThenHighHalf (OneChannelLanes x, OneChannelLanes y) noexcept
    {
        return { x.shelf, y.lowPass };
    }

    friend OneChannelLanes operator+ (OneChannelLanes x, OneChannelLanes y) noexcept { return { x.shelf + y.shelf, x.lowPass + y.lowPass }; }
    friend OneChannelLanes operator- (OneChannelLanes x, OneChannelLanes y) noexcept { return { x.shelf - y.shelf, x.lowPass - y.lowPass }; }
    friend OneChannelLanes operator* (OneChannelLanes x, OneChannelLanes y) noexcept { return { x.shelf * y.shelf, x.lowPass * y.lowPass }; }

    /** The squares of each lane summed in double: [input, low]. */
    struct SquareSums
    {
        double lanes[2] {};

        /** The input lane of x and the low-pass lane of y. */
        void addHalves (OneChannelLanes x, OneChannelLanes y) noexcept
        {
            lanes[0] += (double) x.shelf * x.shelf;
            lanes[1] += (double) y.lowPass * y.lowPass;
        }

        double input (int) const noexcept { return lanes[0]; }
        double low (int) const noexcept   { return lanes[1]; }
    };

    /** The channel's sample, in both lanes. */
    static OneChannelLanes input (const float* const* samples, int i) noexcept { return broadcast (samples[0][i]); }
    float output (int) const noexcept { return shelf; }
    bool anyOutputNonFinite() const noexcept { return isNonFinite (shelf); }
    void storeOutputs (float* const* samples, int i) const noexcept { samples[0][i] = shelf; }
};

/** A channel pair in one register. */
struct TwoChannelLanes : Float4
{
    static constexpr int channels = 2;

    TwoChannelLanes() noexcept : Float4 (Float4::broadcast (0.0f)) {}
    TwoChannelLanes (Float4 x) noexcept : Float4 (x) {}

    using SquareSums = Float4SquareSums;

    /** Each channel's sample, in its shelf lane and in its low-pass lane. */
    static TwoChannelLanes input (const float* const* samples, int i) noexcept
    {
        const float left = samples[0][i], right = samples[1][i];
        return Float4::make (left, right, left, right);
    }

    float output (int channel) const noexcept { return channel == 0 ? lane0() : lane1(); }
    bool anyOutputNonFinite() const noexcept { return anyOfFirstTwoNonFinite(); }

    void storeOutputs (float* const* samples, int i) const noexcept
    {
        samples[0][i] = lane0();
        samples[1][i] = lane1();
    }
};

/** What the Focus split needs for one sample besides the signal: the shelf's coefficients for this
    sample's duck gain (see DuckEngine::applyFocusSplit), and the gains that turn the input and the
    shelf's doubled band and low outputs into the mixed and trimmed output. */
struct FocusSample
{
    float shelfDecay, shelfSlope, shelfLowStep, inputGain, bandGain, lowGain;
};

/** The coefficients of one state-variable filter in the form its state update uses, with
    a1 = 1 / (1 + g (g + k)), a2 = g a1 and a3 = g a2 in the usual notation:
    decay = 2 (1 − a1), worked out without the cancellation; slope = 2 a2; lowStep = 2 a3. */
template <typename Lanes>
struct FilterCoefficients
{
    Lanes decay, slope, lowStep;
};

/** One sample's values as lanes: the shelf's coefficients in the shelf lanes with the low-pass's
    in the others, and the three output gains. */
template <typename Lanes>
struct SampleLanes
{
    FilterCoefficients<Lanes> filter;
    Lanes inputGain, bandGain, lowGain;

    static SampleLanes from (const FocusSample& s, const FilterCoefficients<Lanes>& lowPass) noexcept
    {
        const auto shelfThenLowPass = [] (float shelf, Lanes lowPassLanes)
        {
            return Lanes::lowHalfThenHighHalf (Lanes::broadcast (shelf), lowPassLanes);
        };

        return { { shelfThenLowPass (s.shelfDecay, lowPass.decay), shelfThenLowPass (s.shelfSlope, lowPass.slope),
                   shelfThenLowPass (s.shelfLowStep, lowPass.lowStep) },
                 Lanes::broadcast (s.inputGain), Lanes::broadcast (s.bandGain), Lanes::broadcast (s.lowGain) };
    }
};

/** Four consecutive samples' values, one register per list: a channel pair reads them with six
    loads per four samples. The filter takes each sample's coefficients out with one shuffle apiece;
    the gains apply to four samples of a channel at once. */
struct FocusGroup
{
    Float4 decay, slope, lowStep, inputGain, bandGain, lowGain;

    /** Sample j's coefficients, exactly the lanes SampleLanes::from gives for it. */
    template <int j>
    FilterCoefficients<TwoChannelLanes> filter (const FilterCoefficients<TwoChannelLanes>& lowPass) const noexcept
    {
        return { Float4::laneThenHighHalf<j> (decay, lowPass.decay), Float4::laneThenHighHalf<j> (slope, lowPass.slope),
                 Float4::laneThenHighHalf<j> (lowStep, lowPass.lowStep) };
    }
};

/** The running state of the Focus filters of one channel or one pair. */
template <typename Lanes>
struct FocusFilters
{
    Lanes z1 {}, z2 {};
    typename Lanes::SquareSums energy {}; // of the input and of the doubled low-pass output, in double

    double inputEnergy (int channel) const noexcept { return energy.input (channel); }
    /** The sums hold (2 low)², so a quarter of them is the low band's energy, exactly. */
    double lowEnergy (int channel) const noexcept   { return 0.25 * energy.low (channel); }
};

/** What one filter step hands over: the shelf's (and the low-pass's) band and low outputs, doubled. */
template <typename Lanes>
struct FilterOutputs
{
    Lanes doubledBand, doubledLow;
};

/** One sample of the Focus filters for every channel of the lanes: the shelf that ducks the lows
    (state-variable form, so coefficients may change every sample) and the plain low-pass of the
    same structure that measures the share of energy below the split. Both paths, one channel and
    a pair, run exactly this code, so they agree on outputs and energy sums.

    The state update is the trapezoidal filter's z1' = 2 band − z1, z2' = 2 low − z2 with
    band = a1 z1 + a2 e, low = z2 + a2 z1 + a3 e and e = x − z2, regrouped so that a sample
    waits on the previous one for only a multiply and two adds:
    z1' = (z1 − decay z1) + slope e,  z2' = (z2 + slope z1) + lowStep e.
    The outputs follow without new rounding-sensitive steps: 2 band = z1 + z1', 2 low = z2 + z2'. */
template <typename Lanes>
inline FilterOutputs<Lanes> focusFilterStep (FocusFilters<Lanes>& filters, Lanes x, const FilterCoefficients<Lanes>& c) noexcept
{
    const Lanes z1 = filters.z1, z2 = filters.z2;
    const Lanes e = x - z2;
    const Lanes nextZ1 = (z1 - c.decay * z1) + c.slope * e;
    const Lanes nextZ2 = (z2 + c.slope * z1) + c.lowStep * e;
    filters.z1 = nextZ1;
    filters.z2 = nextZ2;

    const Lanes doubledLow = z2 + nextZ2;
    filters.energy.addHalves (x, doubledLow);
    return { z1 + nextZ1, doubledLow };
}

/** The shelved signal, mixed with the dry one and trimmed: one gain per signal. */
template <typename Value>
inline Value focusMix (Value x, Value doubledBand, Value doubledLow, Value inputGain, Value bandGain, Value lowGain) noexcept
{
    return inputGain * x + bandGain * doubledBand + lowGain * doubledLow;
}

/** One sample of the whole Focus split: the filters, then the mix in the shelf lanes. */
template <typename Lanes>
inline Lanes focusSplitStep (FocusFilters<Lanes>& filters, Lanes x, const SampleLanes<Lanes>& s) noexcept
{
    const auto y = focusFilterStep (filters, x, s.filter);
    return focusMix (x, y.doubledBand, y.doubledLow, s.inputGain, s.bandGain, s.lowGain);
}
} // namespace dune
