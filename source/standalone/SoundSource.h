#pragma once

#include "Transport.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace dune::standalone
{
/** Something the app plays into Dune while the transport runs. Sources render on the audio
    thread: render() never allocates, locks or waits. */
class SoundSource
{
public:
    virtual ~SoundSource() = default;

    /** Called with the device stopped, before the first render and whenever the rate changes. */
    virtual void prepare (double sampleRate) = 0;

    /** Writes `numSamples` samples to both channels of `out` (which has at least two), for the
        block that starts at the transport's current position. */
    virtual void render (juce::AudioBuffer<float>& out, int numSamples, const Transport& transport) noexcept = 0;

    /** Back to the source's own beginning (Return to start). */
    virtual void rewind() noexcept {}
};
} // namespace dune::standalone
