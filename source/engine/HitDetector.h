#pragma once

#include <cstdint>

namespace dune
{
/** One event the detector reports: a hit (fire a duck here) or, in the few milliseconds after a
    hit, a louder peak of that same hit (its velocity grows; no new duck). */
struct KeyEvent
{
    int position = 0;        // sample inside the block
    float velocity = 0.0f;   // 0 … 1: how far the hit's peak rose above the threshold, over 24 dB
    bool isHit = false;      // false: a velocity update of the last hit
};

/** Finds the hits in a key signal, each once: a hit is a fast rise of the key's level above the
    threshold, not just a crossing, so a sustained tone is one hit and a kick is still found
    while a bass on the same key holds the level above the threshold. After a hit the detector
    waits for the hold-off before it can fire again.

    The key is not filtered (a kick's body, around 40 to 100 Hz, is what it should react to).
    The level is the largest magnitude of the key's channels, followed two ways: a peak follower
    that jumps to each peak and falls with a 30 ms time constant (smooth enough that two notes
    beating against each other do not look like hits), and a slow follower (15 ms up,
    150 ms down) of that. A rise is the peak follower 4 dB above the slow one: a kick a few dB
    over a dense mix still counts, while the ripple of a held 30 Hz tone does not.

    Plain value type: no allocation, no locks. Not finite key samples count as silence. */
class HitDetector
{
public:
    /** The hit's velocity keeps following its peak for this long after it fires. */
    static constexpr double velocityWindowSeconds = 0.010;
    /** How far (linear) the peak follower must rise above the slow follower: +4 dB. */
    static constexpr float riseRatio = 1.585f;
    /** The level above the threshold at which a hit's velocity is full. */
    static constexpr float fullVelocityDb = 24.0f;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    /** Scans n samples of the key from `start` in each channel and writes what it finds to
        `events` (room for n events), with positions counted from `firstPosition`. Returns the
        number of events. */
    int scan (const float* const* key, int numChannels, int start, int n, float thresholdDb, float holdOffMs,
              KeyEvent* events, int firstPosition) noexcept;

    /** The peak follower's level (linear), for the display. */
    float level() const noexcept { return peak; }

    /** Whether the key has stayed below -90 dBFS for at least this long. */
    bool hasBeenSilentFor (double seconds) const noexcept { return (double) silentSamples >= seconds * sampleRate; }

private:
    double sampleRate = 48000.0;
    float peakRelease = 0.0f, slowUp = 0.0f, slowDown = 0.0f;
    float peak = 0.0f, slow = 0.0f;
    int64_t samplesSinceHit = INT32_MAX;
    int64_t silentSamples = 0;
    int velocityWindowLeft = 0;
    float hitPeak = 0.0f;
};
} // namespace dune
