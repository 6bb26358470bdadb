/*
 * Sums the sine partials of TestChord into a stereo buffer, sample by sample, and shapes both ends
 * with a linear fade.
 */
#include "TestSignal.h"

#include "signals/TestChord.h"

#include <cmath>

namespace dune::render
{
juce::AudioBuffer<float> makeTestSignal (double sampleRate, double bpm, int bars)
{
    using dune::signals::TestChord;

    // Four beats a bar: 4 bars at 120 bpm last 8 seconds.
    const auto seconds = bars * 4.0 * 60.0 / bpm;
    const auto numSamples = juce::jmax (1, static_cast<int> (std::llround (seconds * sampleRate)));
    const auto fadeSamples = juce::jmax (1, static_cast<int> (0.01 * sampleRate));

    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int channel = 0; channel < 2; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = static_cast<double> (i) / sampleRate;
            double value = 0.0;

            for (size_t p = 0; p < TestChord::numPartials; ++p)
                value += TestChord::amplitudes[p] * std::sin (juce::MathConstants<double>::twoPi * TestChord::frequency (p, channel) * t);

            // The distance to the nearer end sets the gain: at 48 kHz the fade is 480 samples, so
            // sample 240 gets 0.5 and the first and last get 0.
            const auto fade = juce::jmin (1.0, juce::jmin (i, numSamples - 1 - i) / static_cast<double> (fadeSamples));
            samples[i] = static_cast<float> (value * fade);
        }
    }

    return buffer;
}
} // namespace dune::render
