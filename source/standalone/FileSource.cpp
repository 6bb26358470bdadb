/*
 * Plays a clip held in memory, with the message thread supplying clips and the audio thread
 * reading them. setAudio() resamples the audio, publishes it through an atomic pointer and retires
 * the previous clip; render() copies from the shared read position and counts its calls. That
 * count tells collectGarbage() when a retired clip can be freed. prepare() resamples from the
 * original audio, so repeated rate changes don't add up losses.
 */
#include "FileSource.h"

#include "AudioFileLoading.h"

namespace dune::standalone
{
FileSource::FileSource() = default;
FileSource::~FileSource() = default;

void FileSource::prepare (double sampleRate)
{
    // The device is stopped here, so the clip can be re-rendered in place.
    deviceRate = sampleRate > 0.0 ? sampleRate : 44100.0;

    if (owned != nullptr && owned->playable.getNumSamples() > 0)
    {
        const auto oldLength = owned->playable.getNumSamples();
        owned->playable = resample (owned->original, owned->originalRate, deviceRate);
        // Keeps the same place in the music: sample 22050 of 44100 becomes 24000 of 48000.
        readPosition = (juce::int64) ((double) readPosition.load() * owned->playable.getNumSamples() / oldLength);
    }
}

void FileSource::render (juce::AudioBuffer<float>& out, int numSamples, const Transport&) noexcept
{
    renderCount.fetch_add (1);
    auto* clip = current.load();

    if (rewindRequested.exchange (false))
        readPosition = 0;

    if (clip == nullptr)
    {
        out.clear (0, 0, numSamples);
        out.clear (1, 0, numSamples);
        return;
    }

    const auto length = (juce::int64) clip->playable.getNumSamples();
    auto position = readPosition.load() % length;
    const auto loop = looping.load();
    int written = 0;

    // At the very end the modulo above gives 0, which would start a finished clip again; with
    // looping off the position has to stay at the end.
    if (! loop && readPosition.load() >= length)
        position = length;

    while (written < numSamples)
    {
        if (position >= length)
        {
            if (! loop)
            {
                out.clear (0, written, numSamples - written);
                out.clear (1, written, numSamples - written);
                readPosition = length;
                return;
            }

            position = 0;
        }

        // Copies up to the block's end or the clip's end, whichever is nearer. With length 1000,
        // position 900 and a block of 256, it copies 100 samples, wraps, then copies 156 and
        // stores 156.
        const auto count = (int) juce::jmin ((juce::int64) (numSamples - written), length - position);

        for (int channel = 0; channel < 2; ++channel)
            out.copyFrom (channel, written, clip->playable, channel, (int) position, count);

        written += count;
        position += count;
    }

    readPosition = position;
}

void FileSource::rewind() noexcept
{
    rewindRequested = true;
}

void FileSource::setAudio (const juce::AudioBuffer<float>& audio, double rate)
{
    auto clip = std::make_unique<Clip>();
    clip->original = audio;
    clip->originalRate = rate;
    clip->playable = resample (audio, rate, deviceRate);

    collectGarbage();
    current = clip.get();
    readPosition = 0;

    // The old clip is stamped after the swap, so renders counted from here on load the new
    // pointer.
    if (owned != nullptr)
        retired.emplace_back (std::move (owned), renderCount.load());

    owned = std::move (clip);
}

int FileSource::getLoopLength() const noexcept
{
    auto* clip = current.load();
    return clip != nullptr ? clip->playable.getNumSamples() : 0;
}

void FileSource::collectGarbage()
{
    // Two renders after the swap the audio thread has certainly loaded the new pointer.
    const auto now = renderCount.load();
    // Frees only on the message thread. While nothing renders the count stands still and retired
    // clips stay in memory.
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [now] (const auto& entry) { return now >= entry.second + 2; }),
                   retired.end());
}
} // namespace dune::standalone
