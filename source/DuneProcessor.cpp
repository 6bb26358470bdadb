/*
 * Runs the plug-in inside a JUCE host: each host block is cut to at most the prepared length, and
 * for each piece the current parameters, transport and MIDI go to the engine, which then works on
 * the audio in place. prepareToPlay has to come before processBlock, which leaves the buffer
 * untouched until then and again after releaseResources. Settings are saved and restored as XML of
 * the parameter tree.
 */
#include "DuneProcessor.h"

#include <cmath>

namespace dune
{
namespace
{
    TransportState transportFrom (const juce::AudioPlayHead::PositionInfo& position) noexcept
    {
        TransportState state;
        // These fields are optional in JUCE: a host that reports no tempo gets 120 BPM, and one
        // that reports no position gets beat 0.
        state.bpm = position.getBpm().orFallback (120.0);
        state.ppqPosition = position.getPpqPosition().orFallback (0.0);
        state.playing = position.getIsPlaying();
        return state;
    }
} // namespace

DuneProcessor::DuneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterTree (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    // Reads the finished tree, so it runs in the body, after the initialiser list has created the
    // parameters.
    paramPointers = ParamPointers::fromTree (parameterTree);
}

DuneProcessor::~DuneProcessor() = default;

void DuneProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const int channels = std::max (1, getTotalNumOutputChannels());
    const int blockMaximum = std::max (1, maximumExpectedSamplesPerBlock);

    setLatencySamples (0);

    // The settings go in before prepare, so the engine already holds the current values when it
    // prepares.
    engine.setParameters (readParamSnapshot (paramPointers));
    engine.prepare (rate, blockMaximum, channels);
    preparedMaxBlock = blockMaximum;

    if (dryBuffer.getNumChannels() != channels || dryBuffer.getNumSamples() != blockMaximum)
        dryBuffer.setSize (channels, blockMaximum);
}

void DuneProcessor::releaseResources()
{
    // The empty buffer also makes processBlock return early until the next prepareToPlay;
    // preparedMaxBlock keeps its value.
    if (dryBuffer.getNumChannels() != 0 || dryBuffer.getNumSamples() != 0)
        dryBuffer.setSize (0, 0);
}

bool DuneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // Mono to mono and stereo to stereo pass; mono to stereo is refused.
    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessorParameter* DuneProcessor::getBypassParameter() const
{
    return parameterTree.getParameter (ParamIds::bypass);
}

juce::AudioProcessorEditor* DuneProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void DuneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() == 0 || numSamples == 0 || preparedMaxBlock < 1 || dryBuffer.getNumSamples() == 0)
        return;

    // Output channels that carry no input start silent.
    if (! buffer.hasBeenCleared())
        for (int ch = getTotalNumInputChannels(); ch < std::min (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
            buffer.clear (ch, 0, numSamples);

    // Stays empty without a play head or a position from it; transportFrom then fills in its
    // fallbacks, with playing false.
    juce::AudioPlayHead::PositionInfo position;
    if (auto* head = getPlayHead())
        if (auto hostPosition = head->getPosition())
            position = *hostPosition;

    const int limit = std::max (1, preparedMaxBlock);

    if (numSamples <= limit)
    {
        processSubBlock (buffer, position, midiMessages, 0);
        return;
    }

    // The host delivered a longer block than it announced: process it in pieces that fit
    // every prepared buffer, advancing the transport position for each piece.
    blockSplitOccurred.exchange (true);
    const double rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;

    // With a limit of 512, a block of 1200 samples gives pieces starting at 0, 512 and 1024, the
    // last one 176 long.
    for (int start = 0; start < numSamples; start += limit)
    {
        const int length = std::min (limit, numSamples - start);
        // Refers to the host's channel memory from start on without copying, so what the engine
        // writes lands in buffer.
        juce::AudioBuffer<float> subBlock (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);

        auto subPosition = position;
        if (start > 0)
        {
            // Seconds into the block times beats per second: at 120 BPM and 48 kHz, start 512 adds
            // 2 × 512 / 48000, about 0.0213 quarter notes. A position the host left out stays out.
            if (const auto ppq = position.getPpqPosition())
                subPosition.setPpqPosition (*ppq + position.getBpm().orFallback (120.0) / 60.0 * start / rate);
            if (const auto samples = position.getTimeInSamples())
                subPosition.setTimeInSamples (*samples + start);
        }

        processSubBlock (subBlock, subPosition, midiMessages, start);
    }
}

// The inputs must be set before process runs. midiMessages covers the whole host block, so
// startOffset tells the engine where this piece begins in it.
void DuneProcessor::processSubBlock (juce::AudioBuffer<float>& block, const juce::AudioPlayHead::PositionInfo& position,
                                     const juce::MidiBuffer& midiMessages, int startOffset) noexcept
{
    engine.setParameters (readParamSnapshot (paramPointers));
    engine.setTransport (transportFrom (position));
    engine.setMidiInput (&midiMessages, startOffset);
    engine.process (block);

    const auto bpm = position.getBpm();
    hostBpm.exchange (bpm.hasValue() && std::isfinite (*bpm) ? *bpm : 120.0);
}

int DuneProcessor::getNumPrograms()                    { return 1; }
int DuneProcessor::getCurrentProgram()                 { return selectedPreset.load(); }
void DuneProcessor::setCurrentProgram (int)            {}
const juce::String DuneProcessor::getProgramName (int index) { return index == 0 ? "Default" : juce::String(); }

void DuneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameterTree.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void DuneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // Data that does not parse, or whose root tag is not this tree's type, leaves the current
    // settings as they are.
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (parameterTree.state.getType()))
            parameterTree.replaceState (juce::ValueTree::fromXml (*xml));
}
} // namespace dune

// The JUCE plug-in wrapper calls this for each new instance and owns the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new dune::DuneProcessor();
}
