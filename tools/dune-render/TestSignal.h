#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace dune::render
{
/** The built-in test signal: a sustained A minor chord over a low A, stereo, at a steady
    level, so that every change of level in the output is the plug-in's doing. Its length
    is whole bars of 4/4 at the given tempo, with 10 ms fades at both ends. */
juce::AudioBuffer<float> makeTestSignal (double sampleRate, double bpm, int bars);
} // namespace dune::render
