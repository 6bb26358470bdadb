#pragma once

#include "SoundSource.h"
#include "signals/TestChord.h"

#include <array>

namespace dune::standalone
{
/** "Built-in chord": the test chord, generated sample by sample at the device's rate. It never
    ends, so it has no loop seam: every dip in the output is the duck. */
class ChordSource final : public SoundSource
{
public:
    void prepare (double sampleRate) override;
    void render (juce::AudioBuffer<float>& out, int numSamples, const Transport& transport) noexcept override;
    void rewind() noexcept override;

private:
    using Phases = std::array<double, signals::TestChord::numPartials>;
    std::array<Phases, 2> phases {};      // in cycles, per channel
    std::array<Phases, 2> increments {};  // cycles per sample
};
} // namespace dune::standalone
