#pragma once

#include "engine/DuckEngine.h"

#include <vector>

/** Drives a DuckEngine with a constant mono input of 1, so every output sample is the
    gain the engine applied. Blocks advance the host position like a playing transport. */
struct EngineHarness
{
    dune::DuckEngine engine;
    dune::ParamSnapshot params;
    dune::TransportState transport { 120.0, 0.0, true };
    double sampleRate = 48000.0;
    int channels = 1;

    explicit EngineHarness (dune::ParamSnapshot p = {}, double rate = 48000.0, int maxBlock = 512, int numChannels = 1)
        : params (p), sampleRate (rate), channels (numChannels)
    {
        engine.setParameters (params);
        engine.prepare (rate, maxBlock, numChannels);
    }

    /** Processes one block of ones; advances the PPQ position when playing. */
    std::vector<float> block (int numSamples, const juce::MidiBuffer* midi = nullptr, int midiOffset = 0)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, numSamples);

        engine.setParameters (params);
        engine.setTransport (transport);
        engine.setMidiInput (midi, midiOffset);
        engine.process (buffer);

        if (transport.playing)
            transport.ppqPosition += transport.bpm / 60.0 * numSamples / sampleRate;

        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + numSamples };
    }

    /** Processes numSamples in blocks of blockSize and returns all gains. */
    std::vector<float> run (int numSamples, int blockSize = 512)
    {
        std::vector<float> gains;
        for (int done = 0; done < numSamples; done += blockSize)
        {
            const auto part = block (std::min (blockSize, numSamples - done));
            gains.insert (gains.end(), part.begin(), part.end());
        }
        return gains;
    }

    double samplesPerBeat() const { return sampleRate * 60.0 / transport.bpm; }
};

/** Largest absolute difference between neighbouring samples. */
inline float largestStep (const std::vector<float>& values, size_t from = 1, size_t to = SIZE_MAX)
{
    float step = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < std::min (to, values.size()); ++i)
        step = std::max (step, std::abs (values[i] - values[i - 1]));
    return step;
}

inline size_t indexOfMinimum (const std::vector<float>& values, size_t from, size_t to)
{
    size_t best = from;
    for (size_t i = from; i < std::min (to, values.size()); ++i)
        if (values[i] < values[best])
            best = i;
    return best;
}
