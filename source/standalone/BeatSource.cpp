#include "BeatSource.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace dune::standalone
{
namespace
{
// Steps are sixteenth notes of the two-bar loop: the two-step kick and backbeat snare of
// drum and bass (the second bar with an extra kick that answers the first), eighth-note hats
// with an open one before each bar line.
constexpr std::array<int, 5> kickSteps  { 0, 10, 16, 22, 26 };
constexpr std::array<int, 4> snareSteps { 4, 12, 20, 28 };
constexpr int hatEverySteps = 2;
constexpr double stepBeats = 0.25;

/** Beats since the latest of `steps` at or before `loopPosition`, counting the previous loop's
    last hit before the first one. */
template <size_t N>
double beatsSinceHit (const std::array<int, N>& steps, double loopPosition) noexcept
{
    double latest = steps[N - 1] * stepBeats - BeatSource::loopBeats;

    for (auto step : steps)
        if (step * stepBeats <= loopPosition)
            latest = step * stepBeats;

    return loopPosition - latest;
}

/** White noise in -1 … 1 that depends only on the sample count since a hit, so every loop
    sounds the same. */
float noiseAt (std::int64_t sampleIndex) noexcept
{
    auto x = static_cast<std::uint32_t> (sampleIndex) * 747796405u + 2891336453u;
    x = ((x >> ((x >> 28u) + 4u)) ^ x) * 277803737u;
    x = (x >> 22u) ^ x;
    return static_cast<float> (x) / 2147483648.0f - 1.0f;
}

float kick (double seconds) noexcept
{
    // A pitch drop from 150 Hz to 50 Hz over about 30 ms gives the thump.
    constexpr double startHz = 150.0, endHz = 50.0, dropSeconds = 0.03;
    const auto phase = endHz * seconds + (startHz - endHz) * dropSeconds * (1.0 - std::exp (-seconds / dropSeconds));
    return static_cast<float> (0.8 * std::sin (juce::MathConstants<double>::twoPi * phase) * std::exp (-seconds / 0.22));
}

float snare (double seconds, std::int64_t sampleIndex) noexcept
{
    const auto body = 0.25 * std::sin (juce::MathConstants<double>::twoPi * 190.0 * seconds) * std::exp (-seconds / 0.05);
    const auto rattle = 0.3 * noiseAt (sampleIndex) * std::exp (-seconds / 0.09);
    return static_cast<float> (body + rattle);
}

float hat (double seconds, std::int64_t sampleIndex, bool open) noexcept
{
    // The difference of two noise samples leaves only the top of the spectrum.
    const auto bright = noiseAt (sampleIndex + 7919) - noiseAt (sampleIndex + 7918);
    return static_cast<float> (0.07 * bright * std::exp (-seconds / (open ? 0.12 : 0.025)));
}
} // namespace

void BeatSource::prepare (double rate)
{
    sampleRate = rate > 0.0 ? rate : 44100.0;
}

float BeatSource::valueAt (double ppq, double bpm) const noexcept
{
    const auto secondsPerBeat = 60.0 / bpm;
    const auto loopPosition = ppq - std::floor (ppq / loopBeats) * loopBeats;
    // Rounded, not truncated: a hit that lands on a sample counts it as sample 0, whatever the
    // rounding of the position.
    const auto toSample = [this] (double seconds) { return static_cast<std::int64_t> (std::llround (seconds * sampleRate)); };

    const auto kickSeconds = beatsSinceHit (kickSteps, loopPosition) * secondsPerBeat;
    const auto snareSeconds = beatsSinceHit (snareSteps, loopPosition) * secondsPerBeat;

    const auto hatStep = static_cast<int> (std::floor (loopPosition / stepBeats / hatEverySteps)) * hatEverySteps;
    const auto hatSeconds = (loopPosition - hatStep * stepBeats) * secondsPerBeat;
    const auto openHat = (hatStep % 16) == 14;

    return kick (kickSeconds) + snare (snareSeconds, toSample (snareSeconds))
         + hat (hatSeconds, toSample (hatSeconds), openHat);
}

void BeatSource::render (juce::AudioBuffer<float>& out, int numSamples, const Transport& transport) noexcept
{
    const auto start = transport.getPpqPosition();
    const auto step = transport.getPpqPerSample();
    const auto bpm = transport.getTempo();
    auto* left = out.getWritePointer (0);
    auto* right = out.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
        left[i] = right[i] = valueAt (start + step * i, bpm);

}
} // namespace dune::standalone
