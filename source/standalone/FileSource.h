#pragma once

#include "SoundSource.h"

#include <atomic>
#include <memory>
#include <vector>

namespace dune::standalone
{
/** "Audio file…": a decoded file, resampled to the device rate, played from a read position
    that moves only while the transport plays and wraps sample-exactly at the end of the file
    (or stops there when looping is off).

    A new file is handed over from the message thread by swapping one atomic pointer; the old
    audio stays alive in a retired list until the audio thread has certainly left it. */
class FileSource final : public SoundSource
{
public:
    FileSource();
    ~FileSource() override;

    void prepare (double sampleRate) override;
    void render (juce::AudioBuffer<float>& out, int numSamples, const Transport& transport) noexcept override;
    void rewind() noexcept override;

    /** Message thread: the audio to play from now on, at `rate` (resampled to the device rate). */
    void setAudio (const juce::AudioBuffer<float>& audio, double rate);
    bool hasAudio() const noexcept { return current.load() != nullptr; }
    /** Length of one pass at the device rate, in samples (0 without audio). */
    int getLoopLength() const noexcept;

    void setLooping (bool shouldLoop) noexcept { looping = shouldLoop; }
    bool isLooping() const noexcept            { return looping; }

    /** Message thread: frees retired audio the audio thread can no longer be reading. */
    void collectGarbage();

private:
    struct Clip
    {
        juce::AudioBuffer<float> original, playable;
        double originalRate = 0.0;
    };

    std::atomic<Clip*> current { nullptr };
    std::vector<std::pair<std::unique_ptr<Clip>, juce::int64>> retired;
    std::unique_ptr<Clip> owned;
    std::atomic<juce::int64> renderCount { 0 };
    std::atomic<juce::int64> readPosition { 0 };
    std::atomic<bool> rewindRequested { false };
    std::atomic<bool> looping { true };
    double deviceRate = 44100.0;
};
} // namespace dune::standalone
