#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace dune::render
{
/** A WAV file read into memory. */
struct LoadedAudio
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    int bitsPerSample = 24;
    juce::String error;   // one line; non-empty when nothing was read
};

/** Reads a whole WAV file. A missing file, a directory, another format or a damaged
    header gives an error rather than audio. */
LoadedAudio readWavFile (const juce::File& file);

/** Writes the buffer as a WAV file, first into a temporary file beside the target and then
    moved over it, so that a failure leaves nothing behind. Returns an error or "". */
juce::String writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& buffer,
                           double sampleRate, int bitsPerSample);

/** True when both paths name the same file: the same canonical path (through symbolic
    links, "..", "." and repeated separators) or, when both exist, the same file on disk
    (hard links). */
bool isSameFile (const juce::File& a, const juce::File& b);

/** Where the output goes when only an input is given: "<name>-dune.wav" beside it. */
juce::File defaultOutputFor (const juce::File& input);
} // namespace dune::render
