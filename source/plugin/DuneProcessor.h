#pragma once

#include "engine/DuckEngine.h"
#include "FactoryPresets.h"
#include "engine/LevelHistory.h"
#include "engine/OutputStage.h"
#include "Parameters.h"
#include "PresetSelection.h"
#include "SavedState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <vector>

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

    // What the editor reads on its timer (written by the audio thread, never locked).
    /** Set when a host block was longer than announced and had to be split; read-and-clear. */
    bool takeBlockSplitOccurred() noexcept { return blockSplitOccurred.exchange (false); }
    /** Set when non-finite input samples were replaced by silence; read-and-clear. */
    bool takeNonFiniteRepaired() noexcept  { return nonFiniteRepaired.exchange (false); }

    float getInputPeak() const noexcept   { return inputPeak.load(); }
    float getInputRms() const noexcept    { return inputRms.load(); }
    float getOutputPeak() const noexcept  { return outputPeak.load(); }
    float getOutputRms() const noexcept   { return outputRms.load(); }
    bool isSignalPresent() const noexcept { return signalPresent.load(); }
    double getHostBpm() const noexcept    { return hostBpm.load(); }

    EngineSnapshot getEngineSnapshot() const noexcept   { return engine.getEngineSnapshot(); }
    HistorySnapshot getHistorySnapshot() const noexcept { return levelHistory.getSnapshot(); }
    int32_t getHistoryWriteCount() const noexcept       { return levelHistory.getWriteCount(); }

    /** Runs the audio path's wide build where the CPU has it (the default), or the baseline build
        every x86-64 CPU runs; for comparing the two. Call while not processing. */
    void setWideVectors (bool on) noexcept
    {
        engine.setWideVectors (on);
        outputStage.setWideVectors (on);
    }

    juce::AudioProcessorValueTreeState parameterTree;

private:
    void processSubBlock (juce::AudioBuffer<float>& block, const juce::AudioPlayHead::PositionInfo& position,
                          const juce::MidiBuffer& midiMessages, int startOffset) noexcept;

    ParamPointers paramPointers;
    DuckEngine engine;
    juce::AudioBuffer<float> dryBuffer;
    int preparedMaxBlock = 0;
    OutputStage outputStage;

    // Published for the editor
    std::atomic<float> inputPeak { 0.0f }, inputRms { 0.0f }, outputPeak { 0.0f }, outputRms { 0.0f };
    std::atomic<bool> signalPresent { false };
    std::atomic<bool> nonFiniteRepaired { false };
    std::atomic<bool> blockSplitOccurred { false };
    std::atomic<double> hostBpm { 120.0 };
    LevelHistory levelHistory;
    std::atomic<int> selectedPreset { 0 };

    // Presets and saved settings ------------------------------------------------------------
public:
    /** Applies factory preset `index` to the parameters; false when the index is out of range. */
    bool applyPreset (int index);

    /** The editor's preset selector. Remembers the choice and when it was made, so that a host
        echoing a program change for another preset shortly afterwards cannot undo it. */
    void selectPresetFromEditor (int index);

    /** The editor's choice of a user preset: applies `values` (plain, by id, already resolved
        against the ranges) one gesture per parameter, as a factory preset is applied. The host's
        program stays the factory preset chosen last; for a moment afterwards no host program
        change gets through, so a host echoing that program cannot undo the choice. */
    void selectUserPresetFromEditor (const juce::String& name, const std::map<juce::String, float>& values);

    /** The current settings were saved as user preset `name`: it becomes the choice, unmodified,
        without touching any parameter. */
    void userPresetSaved (const juce::String& name);
    /** The chosen user preset's file was renamed. */
    void userPresetRenamed (const juce::String& newName);

    /** The user preset chosen last; empty while a factory preset (getCurrentProgram) is. */
    juce::String getUserPresetName() const { return presetSelection.getUserPresetName(); }
    /** True once a parameter the chosen preset sets has moved away from the preset's value. */
    bool isPresetModified() const { return presetSelection.isModified (parameterTree); }
    /** Changes whenever a preset is chosen or a state restored. */
    int getPresetChangeCount() const noexcept { return presetSelection.getChangeCount(); }

    /** Editor settings saved with the project; each setter clamps and replaces non-finite values. */
    void setUiScale (float scale);
    void setGrResponseMs (float milliseconds);
    void setOutResponseMs (float milliseconds);

    float getUiScale() const noexcept       { return uiScale.load(); }
    float getGrResponseMs() const noexcept  { return grResponseMs.load(); }
    float getOutResponseMs() const noexcept { return outResponseMs.load(); }

    const std::vector<FactoryPreset>& getFactoryPresets() const noexcept { return factoryPresets; }

    /** The millisecond counter behind the program-change guard (the framework's by default);
        tests install their own so they can step time without sleeping. */
    using MillisecondClock = std::function<juce::uint32()>;
    void setMillisecondClock (MillisecondClock clock);

private:
    static BusesProperties busesForThisWrapper();

    std::vector<FactoryPreset> factoryPresets;
    PresetSelection presetSelection;
    std::atomic<float> uiScale { kDefaultUiScale };
    std::atomic<float> grResponseMs { kDefaultResponseMs };
    std::atomic<float> outResponseMs { kDefaultResponseMs };
    std::atomic<int> lastEditorPreset { 0 };
    std::atomic<juce::uint32> lastEditorPresetTime { 0 };
    MillisecondClock millisecondClock { [] { return juce::Time::getMillisecondCounter(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DuneProcessor)
};
} // namespace dune
