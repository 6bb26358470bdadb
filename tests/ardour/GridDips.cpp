/*
 * Measures gain dips in a rendering and how far they are shifted against a reference. gainCurve()
 * divides output by input, findDips() cuts the curve into runs below a threshold, and matchDip()
 * slides one curve over the other around such a run. NaN marks samples without a usable gain, and
 * the later steps skip them.
 */
#include "GridDips.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace griddips
{
std::vector<double> gainCurve (const std::vector<float>& input, const std::vector<float>& output)
{
    float peak = 0.0f;
    for (auto s : input)
        peak = std::max (peak, std::abs (s));

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> gain (std::min (input.size(), output.size()), nan);

    // A silent input has peak 0, and without the first test every sample would pass the second and
    // divide by zero.
    for (size_t i = 0; i < gain.size(); ++i)
        if (peak > 0.0f && std::abs (input[i]) >= 0.5f * peak)
            gain[i] = (double) output[i] / (double) input[i];

    return gain;
}

std::vector<Dip> findDips (const std::vector<double>& gain, double threshold)
{
    std::vector<Dip> dips;
    bool inside = false;

    for (size_t i = 0; i < gain.size(); ++i)
    {
        const auto g = gain[i];

        if (std::isnan (g))
            continue;

        const auto n = (long) i;

        // With threshold 0.5, the gains 0.4, NaN, 0.3, 0.9 make one dip: first 0, last 2, deepest
        // 2, gain 0.3.
        if (g < threshold)
        {
            if (! inside)
                dips.push_back ({ n, n, n, g });

            inside = true;
            auto& dip = dips.back();
            dip.last = n;

            if (g < dip.gain)
            {
                dip.gain = g;
                dip.deepest = n;
            }
        }
        else
        {
            inside = false;
        }
    }

    return dips;
}

std::optional<Match> matchDip (const std::vector<double>& reference, const std::vector<double>& host,
                               long from, long to, long guess, long searchRadius, double depth)
{
    const auto size = (long) std::min (reference.size(), host.size());
    from = std::max (from, 0L);
    to = std::min (to, size - 1);

    std::optional<Match> best;
    double bestCost = std::numeric_limits<double>::infinity();

    for (long offset = guess - searchRadius; offset <= guess + searchRadius; ++offset)
    {
        double sum = 0.0;
        long count = 0;

        for (long n = from; n <= to; ++n)
        {
            const auto m = n + offset;

            if (m < 0 || m >= size || std::isnan (reference[(size_t) n]) || std::isnan (host[(size_t) m]))
                continue;

            const auto difference = host[(size_t) m] - reference[(size_t) n];
            sum += difference * difference;
            ++count;
        }

        // Compare like with like: a shift that leaves most of the window outside the file
        // must not win by having fewer samples to disagree on.
        if (count < (to - from + 1) / 2)
            continue;

        // The mean, not the sum, keeps shifts with different counts comparable. An empty window
        // gives 0 / 0, a NaN that fails the comparison below, so no match results.
        const auto cost = sum / (double) count;

        // Strictly less, so the lowest offset wins a tie.
        if (cost < bestCost)
        {
            bestCost = cost;
            // An RMS difference of 0.004 on a dip 0.8 deep is a residual of 0.005; depth must not
            // be zero.
            best = Match { offset, std::sqrt (cost) / depth };
        }
    }

    return best;
}
} // namespace griddips
