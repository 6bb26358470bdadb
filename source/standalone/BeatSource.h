#pragma once

#include "SoundSource.h"

namespace dune::standalone
{
/** "Built-in beat": a two-bar drum-and-bass loop (kick, snare, hi-hats) synthesised from the
    transport's position, so it follows the tempo exactly and starts on the bar when play starts.
    Every sample is a function of the quarter-note position alone: no state, no sample files. */
class BeatSource final : public SoundSource
{
public:
    /** Two bars of 4/4. */
    static constexpr double loopBeats = 8.0;

    void prepare (double sampleRate) override;
    void render (juce::AudioBuffer<float>& out, int numSamples, const Transport& transport) noexcept override;

    /** The loop's value at a quarter-note position, at a tempo: what render() writes. */
    float valueAt (double ppq, double bpm) const noexcept;

private:
    double sampleRate = 44100.0;
};
} // namespace dune::standalone
