#pragma once

#include "plugin/DuneProcessor.h"

#include <initializer_list>
#include <utility>
#include <vector>

/** A play head whose position the test sets directly. */
struct TestPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        return position;
    }

    void setPlaying (double bpm, double ppq)
    {
        position.setBpm (bpm);
        position.setPpqPosition (ppq);
        position.setIsPlaying (true);
    }

    PositionInfo position;
    bool hasPosition = true;
};

/** Sets a parameter from its plain value, as the editor or the host would. */
inline void setParameter (dune::DuneProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameterTree.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** Sets each parameter of the list from its plain value, in order. */
inline void setParameters (dune::DuneProcessor& processor, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, plainValue] : values)
        setParameter (processor, id, plainValue);
}

/** A stereo sine, one buffer per block. */
inline juce::AudioBuffer<float> sineBlock (int numSamples, double frequency, float amplitude, double sampleRate,
                                           int64_t& sampleCounter, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto value = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency
                                                         * (double) (sampleCounter + i) / sampleRate);
        for (int ch = 0; ch < channels; ++ch)
            buffer.setSample (ch, i, value);
    }
    sampleCounter += numSamples;
    return buffer;
}

inline juce::AudioBuffer<float> constantBlock (int numSamples, float value, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, numSamples);
    return buffer;
}
