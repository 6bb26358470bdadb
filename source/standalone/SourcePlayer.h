#pragma once

#include "BeatSource.h"
#include "ChordSource.h"
#include "FileSource.h"
#include "SourceKind.h"
#include "Transport.h"

#include <atomic>

namespace dune::standalone
{
/** The audio side of the app's sources and transport, without any device: what the device
    callback does before Dune processes a block. It applies the transport requests made on the
    message thread, fills Dune's input from the chosen source (silence while stopped, except live
    input, which always passes), and afterwards advances the transport.

    Requests from the message thread are atomics the audio thread reads once per block, so the
    controls never lock against the audio. */
class SourcePlayer final : public juce::AudioPlayHead
{
public:
    /** Device stopped: rate and largest block. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Audio thread, before Dune: fills both channels of `input` with `numSamples` samples.
        `deviceInput` is the device's input (may have fewer than two channels, or none). */
    void fillInput (const float* const* deviceInput, int numDeviceInputs,
                    juce::AudioBuffer<float>& input, int numSamples) noexcept;

    /** Audio thread, after Dune. */
    void finishBlock (int numSamples) noexcept;

    /** The position for Dune during the block (AudioPlayHead). */
    juce::Optional<PositionInfo> getPosition() const override;

    // Requests from the message thread.
    void setPlaying (bool shouldPlay) noexcept       { playRequest = shouldPlay; }
    bool isPlaying() const noexcept                  { return playRequest.load(); }
    void setTempo (double bpm) noexcept;
    double getTempo() const noexcept                 { return tempoRequest.load(); }
    void returnToStart() noexcept                    { returnRequested = true; }
    void setSource (SourceKind kind) noexcept        { sourceRequest = (int) kind; }
    SourceKind getSource() const noexcept            { return static_cast<SourceKind> (sourceRequest.load()); }

    FileSource& getFileSource() noexcept             { return fileSource; }

    /** The quarter-note position last played (for the bar.beat readout). */
    double getShownPpq() const noexcept              { return shownPpq.load(); }

    /** The audio side's own transport; tests step it directly. */
    const Transport& getTransport() const noexcept   { return transport; }

private:
    Transport transport;
    ChordSource chordSource;
    BeatSource beatSource;
    FileSource fileSource;

    std::atomic<bool> playRequest { false };
    std::atomic<double> tempoRequest { Transport::defaultTempo };
    std::atomic<bool> returnRequested { false };
    std::atomic<int> sourceRequest { (int) SourceKind::chord };
    std::atomic<double> shownPpq { 0.0 };

    SoundSource* sourceFor (SourceKind kind) noexcept;
};
} // namespace dune::standalone
