/*
 * Derives each reported position from a start in quarter notes plus a whole-number sample count,
 * so rounding errors do not pile up from block to block.
 */
#include "SimulatedTransport.h"

#include <cmath>

namespace dune::render
{
SimulatedTransport::SimulatedTransport (double bpmToUse, double startPpqToUse, bool isPlaying, double rate) noexcept
    : bpm (bpmToUse), startPpq (startPpqToUse), sampleRate (rate > 0.0 ? rate : 44100.0), playing (isPlaying)
{
}

double SimulatedTransport::getPpqPosition() const noexcept
{
    // At 120 bpm and 48 kHz, 24000 samples past a start of 4.0 give 5.0.
    return startPpq + static_cast<double> (samplesSinceStart) / sampleRate * bpm / 60.0;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> SimulatedTransport::getPosition() const
{
    PositionInfo info;
    const auto ppq = getPpqPosition();
    const auto startSample = static_cast<juce::int64> (std::llround (startPpq * 60.0 / bpm * sampleRate));

    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setPpqPosition (ppq);
    // Rounds down on both sides of zero: 9.5 lies in the bar from 8.0, -1.0 in the bar from -4.0.
    info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
    info.setTimeInSamples (startSample + samplesSinceStart);
    info.setTimeInSeconds (static_cast<double> (startSample + samplesSinceStart) / sampleRate);
    info.setIsPlaying (playing);
    info.setIsRecording (false);
    info.setIsLooping (false);
    return info;
}

void SimulatedTransport::advance (int numSamples) noexcept
{
    if (playing && numSamples > 0)
        samplesSinceStart += numSamples;
}

void SimulatedTransport::relocate (double ppq) noexcept
{
    // The count is relative to startPpq, so both change together.
    startPpq = ppq;
    samplesSinceStart = 0;
}
} // namespace dune::render
