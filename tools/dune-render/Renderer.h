#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace dune::render
{
/** How to drive the plug-in: the host's block size and transport, and the MIDI notes. */
struct RenderSettings
{
    double sampleRate = kDefaultSampleRate;
    int blockSize = 512;
    double bpm = 128.0;
    double startPpq = 0.0;
    bool playing = true;
    bool positionOnlyAtStart = false;   // the host sends its position in the first block only
    std::vector<NoteRequest> notes;
    /** A key for the plug-in's sidechain input (one or two channels), padded with silence or
        cut to the input's length; none: the sidechain stays disabled. */
    const juce::AudioBuffer<float>* sidechain = nullptr;
};

/** The rendered audio, or a one-line reason why there is none. */
struct RenderResult
{
    juce::AudioBuffer<float> output;
    juce::String error;
};

/** Runs `input` (one or two channels) through the plug-in block by block, as an offline
    host would: prepares it for the rate and block size, gives it a SimulatedTransport as
    its play head, places each note-on at its sample inside the block that contains it,
    and releases it at the end. The output has the input's channel count and length. */
RenderResult renderThrough (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                            const RenderSettings& settings);
} // namespace dune::render
