#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace dune::standalone
{
/** A decoded audio file: stereo samples at the file's own rate, or the one-line message that
    says why it could not be used. */
struct DecodedFile
{
    juce::AudioBuffer<float> audio;   // two channels (a mono file is copied to both)
    double sampleRate = 0.0;
    juce::String message;             // empty when the file was read

    bool isValid() const noexcept { return message.isEmpty(); }
};

/** The formats the app reads: WAV, AIFF and MP3 through JUCE's own readers. */
void registerReadableFormats (juce::AudioFormatManager& formats);

/** The patterns for the file chooser. */
juce::String readableFilePatterns();

/** Decodes a whole file (at most ten minutes of it). Missing, empty, cut-short and unreadable
    files give a message naming the file instead of audio. */
DecodedFile decodeAudioFile (const juce::File& file, juce::AudioFormatManager& formats);

/** The same audio at another rate, `round (length × to / from)` samples long. */
juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& audio, double fromRate, double toRate);
} // namespace dune::standalone
