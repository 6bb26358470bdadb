/*
 * Tells the host what the plug-in takes and gives, and holds the state its methods share.
 * prepareToPlay sets the block limit that processBlock later cuts to, and values meant for other
 * threads are published through atomics.
 */
#pragma once

#include "DuckEngine.h"
#include "Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace dune
{
/** Dune's audio processor: owns the parameters, the duck engine and the output stage, cuts
    oversized host blocks into sub-blocks and publishes what the editor shows. */
class DuneProcessor : public juce::AudioProcessor
{
public:
    DuneProcessor();
    ~DuneProcessor() override;

    const juce::String getName() const override { return "Dune"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override { return 0.0; }
    // processSubBlock hands the host's MIDI to the engine.
    bool acceptsMidi() const override            { return true; }
    bool producesMidi() const override           { return false; }
    bool isMidiEffect() const override           { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Set when a host block was longer than announced and had to be split; read-and-clear. */
    bool takeBlockSplitOccurred() noexcept { return blockSplitOccurred.exchange (false); }

    EngineSnapshot getEngineSnapshot() const noexcept { return engine.getEngineSnapshot(); }

    // Declared ahead of paramPointers, which is filled from it: members are destroyed in reverse
    // order, so the tree outlives the pointers.
    juce::AudioProcessorValueTreeState parameterTree;

private:
    // block must be no longer than preparedMaxBlock; startOffset is the index of its first sample
    // within the host block.
    void processSubBlock (juce::AudioBuffer<float>& block, const juce::AudioPlayHead::PositionInfo& position,
                          const juce::MidiBuffer& midiMessages, int startOffset) noexcept;

    ParamPointers paramPointers;
    DuckEngine engine;
    // Sized by prepareToPlay and emptied by releaseResources; a length of zero tells processBlock
    // to do nothing.
    juce::AudioBuffer<float> dryBuffer;
    // Longest piece given to the engine, in samples: 0 until prepareToPlay, which stores at least
    // 1.
    int preparedMaxBlock = 0;

    // Read and cleared in one exchange, so a split reported between the two steps cannot get lost.
    std::atomic<bool> blockSplitOccurred { false };
    // Written after each piece; a missing or non-finite tempo is stored as 120.
    std::atomic<double> hostBpm { 120.0 };
    std::atomic<int> selectedPreset { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DuneProcessor)
};
} // namespace dune
