/*
 * Turns samples into a list of levels in dB and then searches that list for local minima deep
 * enough below their surroundings. Positions in the list stand for milliseconds, which ties the
 * frame counts in the search to the hop size.
 */
#include "DuckDips.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

std::vector<Dip> findDips (const std::vector<float>& samples, double sampleRate, double minimumDepthDb)
{
    // At 48 kHz the window is 1920 samples and the hop 48.
    const auto window = (size_t) (0.040 * sampleRate);
    const auto hop = (size_t) (0.001 * sampleRate);
    std::vector<double> levelDb;

    for (size_t start = 0; start + window <= samples.size(); start += hop)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + window; ++i)
            sum += (double) samples[i] * samples[i];
        // The small offset keeps log10 away from zero; pure silence reads as -200 dB.
        levelDb.push_back (10.0 * std::log10 (sum / (double) window + 1.0e-20));
    }

    // A dip is the lowest level within 150 ms either side, measured against the 90th percentile
    // of the level within 250 ms either side.
    const auto nearFrames = (std::ptrdiff_t) 150, farFrames = (std::ptrdiff_t) 250;
    const auto count = (std::ptrdiff_t) levelDb.size();
    std::vector<Dip> dips;

    // The near range must fit completely, so fewer than 301 levels give no dips; the far range is
    // cut at the ends instead.
    for (std::ptrdiff_t k = nearFrames; k + nearFrames < count; ++k)
    {
        const auto nearBegin = levelDb.begin() + (k - nearFrames), nearEnd = levelDb.begin() + (k + nearFrames + 1);

        if (*std::min_element (nearBegin, nearEnd) < levelDb[(size_t) k])
            continue;

        std::vector<double> around (levelDb.begin() + std::max<std::ptrdiff_t> (0, k - farFrames),
                                    levelDb.begin() + std::min (count, k + farFrames + 1));
        const auto loud = around.begin() + (std::ptrdiff_t) (0.9 * (double) around.size());
        std::nth_element (around.begin(), loud, around.end());
        const auto depth = *loud - levelDb[(size_t) k];

        // On a flat floor several equal minima pass the test above, and the spacing check keeps
        // the first. Adding 0.020 moves the time from the window's start to its middle: k = 500
        // gives 0.52 s.
        if (depth >= minimumDepthDb && (dips.empty() || (double) k * 0.001 - dips.back().seconds > 0.15))
            dips.push_back ({ (double) k * 0.001 + 0.020, depth });
    }

    return dips;
}

float peakOf (const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (auto s : samples)
        peak = std::max (peak, std::abs (s));
    return peak;
}
