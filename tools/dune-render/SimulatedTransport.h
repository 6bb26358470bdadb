#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace dune::render
{
/** A host transport for offline rendering: a fixed tempo in 4/4, a start position in
    quarter notes, playing or stopped. The renderer (or a test) advances it after each
    block; the plug-in reads it through the AudioPlayHead interface on the processing
    thread, so getPosition() only does arithmetic. */
class SimulatedTransport final : public juce::AudioPlayHead
{
public:
    SimulatedTransport (double bpm, double startPpq, bool playing, double sampleRate) noexcept;

    juce::Optional<PositionInfo> getPosition() const override;

    /** Moves the transport on by the samples just processed (a stopped transport stays put). */
    void advance (int numSamples) noexcept;

    /** Jumps to a new position, as a host does when the user relocates the playhead. */
    void relocate (double ppq) noexcept;

    void setPlaying (bool shouldPlay) noexcept { playing = shouldPlay; }

    double getBpm() const noexcept        { return bpm; }
    double getPpqPosition() const noexcept;
    bool isPlaying() const noexcept       { return playing; }

private:
    double bpm, startPpq, sampleRate;
    bool playing;
    juce::int64 samplesSinceStart = 0;
};
} // namespace dune::render
