#include "TestSignal.h"

#include <cmath>

namespace dune::render
{
juce::AudioBuffer<float> makeTestSignal (double sampleRate, double bpm, int bars)
{
    // A2, A3, C4, E4, A4: a chord with a bass note, each partial slightly detuned between
    // the channels so the stereo image is wide but the level steady.
    static constexpr double frequencies[] = { 110.0, 220.0, 261.63, 329.63, 440.0 };
    static constexpr double amplitudes[]  = { 0.16, 0.12, 0.09, 0.09, 0.06 };
    static constexpr double detune[]      = { 0.999, 1.001 };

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

            for (size_t p = 0; p < std::size (frequencies); ++p)
                value += amplitudes[p] * std::sin (juce::MathConstants<double>::twoPi * frequencies[p] * detune[channel] * t);

            const auto fade = juce::jmin (1.0, juce::jmin (i, numSamples - 1 - i) / static_cast<double> (fadeSamples));
            samples[i] = static_cast<float> (value * fade);
        }
    }

    return buffer;
}
} // namespace dune::render
