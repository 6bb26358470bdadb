/*
 * Finds hits in a key signal by comparing a fast peak follower with a slower average of it, and
 * writes them out as events with a velocity. Each sample takes the loudest channel, updates both
 * followers, then either raises the velocity of a recent hit or tests for a new one. The followers
 * and counters carry over between scans, so a hit may span blocks; prepare() derives their
 * coefficients from the sample rate and clears them.
 */
#include "HitDetector.h"

#include <algorithm>
#include <cmath>

namespace dune
{
namespace
{
    float fallFor (double seconds, double sampleRate) noexcept
    {
        // Per-sample factor that decays to 1/e after the given time: 0.030 s at 48000 Hz is 1440
        // samples, about 0.9993.
        return (float) std::exp (-1.0 / (seconds * sampleRate));
    }

    float velocityFor (float peak, float threshold) noexcept
    {
        const float overDb = 20.0f * std::log10 (std::max (peak, 1.0e-9f) / threshold);
        return std::clamp (overDb / HitDetector::fullVelocityDb, 1.0f / 127.0f, 1.0f);
    }
} // namespace

void HitDetector::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 48000.0;
    peakRelease = fallFor (0.030, sampleRate);
    slowUp = 1.0f - fallFor (0.015, sampleRate);
    slowDown = 1.0f - fallFor (0.150, sampleRate);
    reset();
}

void HitDetector::reset() noexcept
{
    peak = slow = hitPeak = 0.0f;
    // Starting at the ceiling lets the first rise after a reset pass any hold-off.
    samplesSinceHit = INT32_MAX;
    silentSamples = 0;
    velocityWindowLeft = 0;
}

int HitDetector::scan (const float* const* key, int numChannels, int start, int n, float thresholdDb, float holdOffMs,
                       KeyEvent* events, int firstPosition) noexcept
{
    const float threshold = std::pow (10.0f, std::clamp (std::isfinite (thresholdDb) ? thresholdDb : -24.0f, -60.0f, 0.0f) / 20.0f);
    const auto holdOff = (int64_t) std::llround (std::clamp (std::isfinite (holdOffMs) ? holdOffMs : 50.0f, 10.0f, 500.0f)
                                                 * 0.001 * sampleRate);
    const int velocityWindow = std::max (1, (int) std::lround (velocityWindowSeconds * sampleRate));
    int count = 0;

    for (int i = 0; i < n; ++i)
    {
        float k = 0.0f;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float x = std::abs (key[ch][start + i]);
            // A NaN or infinity would stay in the recursive followers, so such samples are
            // skipped.
            k = std::isfinite (x) ? std::max (k, x) : k;
        }

        silentSamples = k < 3.1623e-5f ? silentSamples + 1 : 0; // -90 dBFS
        peak = k > peak ? k : peak * peakRelease;
        slow += (peak - slow) * (peak > slow ? slowUp : slowDown);

        if (samplesSinceHit < INT32_MAX)
            ++samplesSinceHit;

        // The hit's velocity follows its peak for a few milliseconds: a kick peaks a quarter of
        // its first cycle after it is found.
        if (velocityWindowLeft > 0)
        {
            --velocityWindowLeft;

            if (peak > hitPeak)
            {
                hitPeak = peak;
                events[count++] = { firstPosition + i, velocityFor (peak, threshold), false };
                // Skipping the hit test keeps it to one event per sample, so events needs room for
                // at most n.
                continue;
            }
        }

        const bool rise = peak > threshold && peak > riseRatio * slow;

        if (rise && samplesSinceHit >= holdOff)
        {
            samplesSinceHit = 0;
            hitPeak = peak;
            velocityWindowLeft = velocityWindow;
            events[count++] = { firstPosition + i, velocityFor (peak, threshold), true };
        }
    }

    return count;
}
} // namespace dune
