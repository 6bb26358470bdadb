/*
 * Sums a fixed set of sine partials for each channel by phase accumulation. prepare() turns the
 * partials' frequencies into cycles per sample, render() adds up the sines and steps the phases,
 * and rewind() puts the phases back to zero. Phases carry over between blocks, so consecutive
 * blocks join without a click; before prepare() the increments are zero and the output is silence.
 */
#include "ChordSource.h"

#include <cmath>

namespace dune::standalone
{
using signals::TestChord;

void ChordSource::prepare (double sampleRate)
{
    // A rate of zero or below becomes 44100, which keeps the divisions below finite.
    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;

    for (int channel = 0; channel < 2; ++channel)
        for (size_t p = 0; p < TestChord::numPartials; ++p)
            increments[(size_t) channel][p] = TestChord::frequency (p, channel) / rate;
}

void ChordSource::render (juce::AudioBuffer<float>& out, int numSamples, const Transport&) noexcept
{
    for (int channel = 0; channel < 2; ++channel)
    {
        auto* samples = out.getWritePointer (channel);
        auto& channelPhases = phases[(size_t) channel];
        const auto& channelIncrements = increments[(size_t) channel];

        for (int i = 0; i < numSamples; ++i)
        {
            double value = 0.0;

            for (size_t p = 0; p < TestChord::numPartials; ++p)
            {
                // Phases count cycles, not radians: 0.25 gives sin (pi / 2), the partial's full
                // amplitude.
                value += TestChord::amplitudes[p] * std::sin (juce::MathConstants<double>::twoPi * channelPhases[p]);
                channelPhases[p] += channelIncrements[p];
            }

            samples[i] = static_cast<float> (value);
        }

        // Kept within one cycle so the phases never lose precision, however long the app plays.
        for (auto& phase : channelPhases)
            phase -= std::floor (phase);
    }
}

void ChordSource::rewind() noexcept
{
    phases = {};
}
} // namespace dune::standalone
