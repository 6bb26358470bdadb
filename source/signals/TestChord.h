#pragma once

#include <cmath>
#include <cstddef>

namespace dune::signals
{
/** The sustained test chord every Dune tool plays (the command-line host's built-in signal and
    the standalone app's "Built-in chord"): A2, A3, C4, E4 and A4, an A minor chord over a low A.
    Each partial is detuned slightly between the two channels so the stereo image is wide while
    the level stays steady: every change of level in the output is then the duck's doing. */
struct TestChord
{
    static constexpr double frequencies[] = { 110.0, 220.0, 261.63, 329.63, 440.0 };
    static constexpr double amplitudes[]  = { 0.16, 0.12, 0.09, 0.09, 0.06 };
    static constexpr double detune[]      = { 0.999, 1.001 };
    static constexpr std::size_t numPartials = std::size (frequencies);

    /** The frequency of one partial on one channel (0 left, 1 right). */
    static constexpr double frequency (std::size_t partial, int channel) noexcept
    {
        return frequencies[partial] * detune[channel == 0 ? 0 : 1];
    }

    /** The chord's RMS level on one channel: the partials are unrelated in frequency, so their
        powers add. */
    static double rmsLevel() noexcept
    {
        double power = 0.0;

        for (auto a : amplitudes)
            power += a * a * 0.5;

        return std::sqrt (power);
    }
};
} // namespace dune::signals
