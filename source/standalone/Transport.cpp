/*
 * Turns a running count of samples into a musical position. advance() only adds to the counters,
 * and getPositionInfo() derives beats, bar start and seconds from them on request. The count since
 * the anchor is worth a number of beats only at the tempo and rate it was played at, so both
 * setters fold it into the anchor first.
 */
#include "Transport.h"

#include <cmath>

namespace dune::standalone
{
void Transport::prepare (double newSampleRate) noexcept
{
    // Must come before the new rate is stored: 44100 samples at 44.1 kHz and 120 bpm are 2 quarter
    // notes, but would read as 1 at 88.2 kHz.
    reanchor();
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;
}

void Transport::setTempo (double bpm) noexcept
{
    if (! std::isfinite (bpm))
        return;

    const auto clamped = juce::jlimit (minTempo, maxTempo, bpm);

    // Repeating the same tempo skips the re-anchoring, so it adds no rounding to the anchor.
    if (clamped != tempo)
    {
        reanchor();
        tempo = clamped;
    }
}

void Transport::returnToStart() noexcept
{
    anchorPpq = 0.0;
    samplesSinceAnchor = 0;
    sampleTime = 0;
}

void Transport::advance (int numSamples) noexcept
{
    if (playing && numSamples > 0)
    {
        samplesSinceAnchor += numSamples;
        sampleTime += numSamples;
    }
}

double Transport::getPpqPosition() const noexcept
{
    return anchorPpq + static_cast<double> (samplesSinceAnchor) * tempo / 60.0 / sampleRate;
}

double Transport::getBarStartPpq() const noexcept
{
    // At 9.5 this is floor (2.375) * 4 = 8.
    return std::floor (getPpqPosition() / beatsPerBar) * beatsPerBar;
}

juce::AudioPlayHead::PositionInfo Transport::getPositionInfo() const noexcept
{
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (tempo);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { beatsPerBar, 4 });
    info.setPpqPosition (getPpqPosition());
    info.setPpqPositionOfLastBarStart (getBarStartPpq());
    info.setTimeInSamples (sampleTime);
    info.setTimeInSeconds (static_cast<double> (sampleTime) / sampleRate);
    info.setIsPlaying (playing);
    info.setIsRecording (false);
    info.setIsLooping (false);
    return info;
}

juce::String Transport::barBeatText (double ppq)
{
    if (! std::isfinite (ppq) || ppq < 0.0)
        ppq = 0.0;

    // A hair of tolerance so that a position a rounding error short of a beat shows that beat.
    const auto beats = static_cast<juce::int64> (std::floor (ppq + 1.0e-9));
    return juce::String (beats / beatsPerBar + 1) + "." + juce::String (beats % beatsPerBar + 1);
}

void Transport::reanchor() noexcept
{
    // Read before the count is cleared, since the position depends on it.
    anchorPpq = getPpqPosition();
    samplesSinceAnchor = 0;
}
} // namespace dune::standalone
