#pragma once

#include <vector>

/** A dip in a recorded signal's level: where its deepest point lies and how far the level
    falls below the signal's usual loud level (the 90th percentile within a quarter second
    either side, so one loud moment of the signal itself does not count). */
struct Dip
{
    double seconds;
    double depthDb;
};

/** Dips of at least `minimumDepthDb` in `samples`, from a 40 ms RMS level taken every
    millisecond. 40 ms is long enough to smooth the test chord's own beating (its partials are
    not harmonics of one another) and short enough to hold the duck's floor, which lasts about
    100 ms with the default shape. Two dips are at least 150 ms apart. */
std::vector<Dip> findDips (const std::vector<float>& samples, double sampleRate, double minimumDepthDb = 3.0);

/** The largest absolute sample. */
float peakOf (const std::vector<float>& samples);
