#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace dune::standalone
{
/** The standalone app's transport: play and stop, a tempo, 4/4, and a position counted in
    samples and quarter notes. A plain value type: the audio side owns one, advances it after every
    block and hands the processor its position exactly as a DAW's transport would.

    The position in quarter notes is kept as an anchor plus the samples played since, re-anchored
    only when the tempo changes, so it never drifts however many blocks go by. */
class Transport
{
public:
    static constexpr double minTempo = 20.0;
    static constexpr double maxTempo = 300.0;
    static constexpr double defaultTempo = 120.0;
    static constexpr int beatsPerBar = 4;

    /** Sets the device rate (a non-positive rate means 44.1 kHz). The position in quarter notes
        is kept; the sample time goes on from where it was. */
    void prepare (double sampleRate) noexcept;

    /** Clamps to 20 … 300 bpm; a value that is not a number leaves the tempo as it is. */
    void setTempo (double bpm) noexcept;
    double getTempo() const noexcept            { return tempo; }

    void play() noexcept                        { playing = true; }
    /** Stops where it is: the next play() goes on from the same position. */
    void stop() noexcept                        { playing = false; }
    bool isPlaying() const noexcept             { return playing; }
    /** Back to bar 1, beat 1, playing or not. */
    void returnToStart() noexcept;

    /** Moves on by the samples just played; a stopped transport stays put. */
    void advance (int numSamples) noexcept;

    double getSampleRate() const noexcept       { return sampleRate; }
    double getPpqPosition() const noexcept;
    /** The quarter-note position of the bar the position is in. */
    double getBarStartPpq() const noexcept;
    juce::int64 getSampleTime() const noexcept  { return sampleTime; }
    /** Quarter notes per sample at the current tempo and rate. */
    double getPpqPerSample() const noexcept     { return tempo / 60.0 / sampleRate; }

    /** What the processor is told, field by field as a host fills it. */
    juce::AudioPlayHead::PositionInfo getPositionInfo() const noexcept;

    /** "bar.beat", counted from 1 as musicians do: "1.1" at the start, "3.2" at PPQ 9.5. */
    static juce::String barBeatText (double ppq);

private:
    double sampleRate = 44100.0;
    double tempo = defaultTempo;
    bool playing = false;
    double anchorPpq = 0.0;
    juce::int64 samplesSinceAnchor = 0;
    juce::int64 sampleTime = 0;

    void reanchor() noexcept;
};
} // namespace dune::standalone
