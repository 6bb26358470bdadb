#pragma once

#include <optional>
#include <string>
#include <vector>

/** Where Dune's dips fall in a host's rendering, measured against a reference rendering of the
    same input by the command-line host at the same tempo.

    Both renderings are turned into Dune's gain curve, output / input sample by sample (Dune at
    its defaults applies one gain to the whole band, and the input is chosen never to be near
    zero). A dip is a run of samples below half the reference's depth. Each reference dip is then
    matched to the host's dip near it: the offset is the shift, in whole samples, that makes the
    host's gain curve fit the reference's best over the dip and a quarter beat either side. */
namespace griddips
{
/** The gain curve: output / input where |input| is at least half its peak, NaN elsewhere. */
std::vector<double> gainCurve (const std::vector<float>& input, const std::vector<float>& output);

struct Dip
{
    long first = 0, last = 0;   // the run of samples below the threshold
    long deepest = 0;           // its lowest sample (the first one, on a flat floor)
    double gain = 1.0;          // the gain there
    long middle() const noexcept { return (first + last) / 2; }
};

/** Runs of the gain curve below `threshold`. NaN samples (input too small to tell) neither
    start nor end a run. */
std::vector<Dip> findDips (const std::vector<double>& gain, double threshold);

struct Match
{
    long offset = 0;          // host dip = reference dip + offset, in samples
    double residual = 0.0;    // RMS difference of the fitted curves, as a fraction of the dip's depth
};

/** The shift within ±searchRadius of `guess` that fits the host's gain curve to the reference's
    best over [from, to] of the reference; nothing if no sample of the window can be compared. */
std::optional<Match> matchDip (const std::vector<double>& reference, const std::vector<double>& host,
                               long from, long to, long guess, long searchRadius, double depth);
} // namespace griddips
