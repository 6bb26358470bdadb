/*
 * Handles a block in two halves: fillInput() takes over the pending requests and writes the input,
 * then finishBlock() moves the transport past the block. Between the two, getPosition() reports
 * the block's start. prepare() has to run before either, as it gives the transport and the sources
 * their rate.
 */
#include "SourcePlayer.h"

namespace dune::standalone
{
void SourcePlayer::prepare (double sampleRate, int)
{
    transport.prepare (sampleRate);
    // The sources take the rate the transport settled on, so they all agree with it.
    chordSource.prepare (transport.getSampleRate());
    beatSource.prepare (transport.getSampleRate());
    fileSource.prepare (transport.getSampleRate());
}

void SourcePlayer::setTempo (double bpm) noexcept
{
    // A NaN or infinite tempo is ignored and the previous request stands.
    if (std::isfinite (bpm))
        tempoRequest = juce::jlimit (Transport::minTempo, Transport::maxTempo, bpm);
}

SoundSource* SourcePlayer::sourceFor (SourceKind kind) noexcept
{
    switch (kind)
    {
        case SourceKind::chord:     return &chordSource;
        case SourceKind::beat:      return &beatSource;
        case SourceKind::file:      return &fileSource;
        case SourceKind::liveInput: return nullptr;
    }

    return nullptr;
}

void SourcePlayer::fillInput (const float* const* deviceInput, int numDeviceInputs,
                              juce::AudioBuffer<float>& input, int numSamples) noexcept
{
    // The exchange clears the request as it reads it, so one click rewinds once. The beat needs no
    // rewind because it follows the transport's position.
    if (returnRequested.exchange (false))
    {
        transport.returnToStart();
        chordSource.rewind();
        fileSource.rewind();
    }

    transport.setTempo (tempoRequest.load());

    if (playRequest.load())
        transport.play();
    else
        transport.stop();

    const auto kind = getSource();

    if (kind == SourceKind::liveInput)
    {
        // Live input passes whether or not the transport runs: it is the user's own signal.
        for (int channel = 0; channel < 2; ++channel)
        {
            // A mono input feeds both channels: with one input, channel 1 also reads index 0. With
            // none the index is -1 and the channel is cleared.
            const auto from = juce::jmin (channel, numDeviceInputs - 1);

            if (from >= 0 && deviceInput != nullptr && deviceInput[from] != nullptr)
                input.copyFrom (channel, 0, deviceInput[from], numSamples);
            else
                input.clear (channel, 0, numSamples);
        }
        return;
    }

    if (! transport.isPlaying())
    {
        input.clear (0, 0, numSamples);
        input.clear (1, 0, numSamples);
        return;
    }

    // Live input, the one kind without a source object, has already returned above.
    sourceFor (kind)->render (input, numSamples, transport);
}

void SourcePlayer::finishBlock (int numSamples) noexcept
{
    transport.advance (numSamples);
    shownPpq = transport.getPpqPosition();
}

juce::Optional<juce::AudioPlayHead::PositionInfo> SourcePlayer::getPosition() const
{
    return transport.getPositionInfo();
}
} // namespace dune::standalone
