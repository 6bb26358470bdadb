#include "DuneProcessor.h"
#include "UserPresetParameters.h"

#include "editor/DuneEditor.h"

#include "engine/FiniteValues.h"
#include "engine/NoDenormals.h"

#include <algorithm>
#include <cmath>

namespace dune
{
namespace
{
    /** What a block without a host position plays by: stopped, at the default tempo. */
    const juce::AudioPlayHead::PositionInfo noHostPosition;

    TransportState transportFrom (const juce::AudioPlayHead::PositionInfo& position) noexcept
    {
        TransportState state;
        state.bpm = position.getBpm().orFallback (120.0);
        state.ppqPosition = position.getPpqPosition().orFallback (0.0);
        state.playing = position.getIsPlaying();
        return state;
    }

    /** Replaces NaN and infinite samples by 0. */
    void repairNonFiniteSamples (juce::AudioBuffer<float>& block) noexcept
    {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            float* const data = block.getWritePointer (ch);
            for (int i = 0; i < block.getNumSamples(); ++i)
                if (! std::isfinite (data[i]))
                    data[i] = 0.0f;
        }
    }
} // namespace

/** The main stereo bus, and an optional "Sidechain" input (off until the host enables it)
    where a host can route one to the plug-in: in the VST3. Not in the Standalone, whose
    player only tries layouts made of the main buses (with a second bus, a device without
    inputs would leave Dune silent), and not in the LV2, whose wrapper would number the
    sidechain's ports before those of Dune 1.0. */
DuneProcessor::BusesProperties DuneProcessor::busesForThisWrapper()
{
    auto buses = juce::AudioProcessor::BusesProperties()
                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    const auto wrapper = juce::PluginHostType::getPluginLoadedAs();

    if (wrapper == juce::AudioProcessor::wrapperType_VST3 || wrapper == juce::AudioProcessor::wrapperType_Undefined)
        buses = buses.withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);

    return buses;
}

DuneProcessor::DuneProcessor()
    : juce::AudioProcessor (busesForThisWrapper()),
      parameterTree (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    paramPointers = ParamPointers::fromTree (parameterTree);
    factoryPresets = createFactoryPresets();
    presetSelection.chooseFactory (factoryPresets.front().values, parameterTree);
}

DuneProcessor::~DuneProcessor() = default;

void DuneProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const int channels = std::max (1, getTotalNumOutputChannels());
    const int blockMaximum = std::max (1, maximumExpectedSamplesPerBlock);

    setLatencySamples (0);

    engine.setParameters (readParamSnapshot (paramPointers));
    engine.prepare (rate, blockMaximum, channels);
    preparedMaxBlock = blockMaximum;

    if (dryBuffer.getNumChannels() != channels || dryBuffer.getNumSamples() != blockMaximum)
        dryBuffer.setSize (channels, blockMaximum);

    outputStage.reset (rate, blockMaximum, readSwitch (paramPointers[Param::bypass]), readSwitch (paramPointers[Param::delta]));
    levelHistory.reset (rate);
}

void DuneProcessor::releaseResources()
{
    if (dryBuffer.getNumChannels() != 0 || dryBuffer.getNumSamples() != 0)
        dryBuffer.setSize (0, 0);
}

bool DuneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    if (layouts.getMainInputChannelSet() != output)
        return false;

    // The sidechain, where there is one: off, mono or stereo.
    for (int bus = 1; bus < layouts.inputBuses.size(); ++bus)
    {
        const auto sidechain = layouts.getChannelSet (true, bus);

        if (! sidechain.isDisabled() && sidechain != juce::AudioChannelSet::mono() && sidechain != juce::AudioChannelSet::stereo())
            return false;
    }

    return true;
}

juce::AudioProcessorParameter* DuneProcessor::getBypassParameter() const
{
    return parameterTree.getParameter (ParamIds::bypass);
}

juce::AudioProcessorEditor* DuneProcessor::createEditor()
{
    return new DuneEditor (*this);
}

void DuneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    NoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() == 0 || numSamples == 0 || preparedMaxBlock < 1 || dryBuffer.getNumSamples() == 0)
        return;

    // Output channels that carry no input start silent.
    if (! buffer.hasBeenCleared())
        for (int ch = getTotalNumInputChannels(); ch < std::min (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
            buffer.clear (ch, 0, numSamples);

    // Read in place: the position is large, and most blocks need no copy of it.
    auto* head = getPlayHead();
    const auto hostPosition = head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();
    const auto& position = hostPosition.hasValue() ? *hostPosition : noHostPosition;

    // Only the main bus is processed and written; the sidechain, when the host feeds it, is
    // only listened to.
    const int mainChannels = std::min (getMainBusNumOutputChannels(), buffer.getNumChannels());
    const int sidechainChannels = getBusCount (true) > 1 && getBus (true, 1)->isEnabled()
                                      ? std::clamp (buffer.getNumChannels() - getMainBusNumInputChannels(), 0,
                                                    getChannelCountOfBus (true, 1))
                                      : 0;
    const auto* const* sidechain = buffer.getArrayOfReadPointers() + getMainBusNumInputChannels();
    juce::AudioBuffer<float> main (buffer.getArrayOfWritePointers(), mainChannels, numSamples);

    if (mainChannels <= 0)
        return;

    const int limit = std::max (1, preparedMaxBlock);

    if (numSamples <= limit)
    {
        engine.setSidechainInput (sidechain, sidechainChannels, 0);
        processSubBlock (main, position, midiMessages, 0);
        return;
    }

    // The host delivered a longer block than it announced: process it in pieces that fit
    // every prepared buffer, advancing the transport position for each piece.
    blockSplitOccurred.store (true, std::memory_order_relaxed);
    const double rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;

    for (int start = 0; start < numSamples; start += limit)
    {
        const int length = std::min (limit, numSamples - start);
        juce::AudioBuffer<float> subBlock (main.getArrayOfWritePointers(), mainChannels, start, length);

        auto subPosition = position;
        if (start > 0)
        {
            if (const auto ppq = position.getPpqPosition())
                subPosition.setPpqPosition (*ppq + position.getBpm().orFallback (120.0) / 60.0 * start / rate);
            if (const auto samples = position.getTimeInSamples())
                subPosition.setTimeInSamples (*samples + start);
        }

        engine.setSidechainInput (sidechain, sidechainChannels, start);
        processSubBlock (subBlock, subPosition, midiMessages, start);
    }
}

void DuneProcessor::processSubBlock (juce::AudioBuffer<float>& block, const juce::AudioPlayHead::PositionInfo& position,
                                     const juce::MidiBuffer& midiMessages, int startOffset) noexcept
{
    const int numSamples = block.getNumSamples();

    // One sweep copies the input into dry and measures it; non-finite input becomes silence
    // before anything else sees it (and that block is swept again).
    auto input = outputStage.takeInput (block, dryBuffer);
    if (input.nonFinite)
    {
        repairNonFiniteSamples (block);
        nonFiniteRepaired.store (true, std::memory_order_relaxed);
        input = outputStage.takeInput (block, dryBuffer);
    }

    outputStage.updateSignalHold (input.peak, numSamples);

    const auto snapshot = readParamSnapshot (paramPointers);
    engine.setParameters (snapshot);
    engine.setTransport (transportFrom (position));
    engine.setMidiInput (&midiMessages, startOffset);
    engine.process (block);

    const auto bpm = position.getBpm();
    hostBpm.store (bpm.hasValue() && std::isfinite (*bpm) ? *bpm : 120.0, std::memory_order_relaxed);

    OutputSwitches switches;
    switches.bypass = readSwitch (paramPointers[Param::bypass]);
    switches.delta = readSwitch (paramPointers[Param::delta]);
    switches.autoGain = readSwitch (paramPointers[Param::autoGain]);
    switches.duckActive = ! (snapshot.firesOnTriggers() && engine.isMidiIdle() && ! snapshot.invert);

    EngineOutputs engineOutputs;
    engineOutputs.duckGains = engine.getDuckGains().data();
    engineOutputs.trimGains = engine.getTrimGains().data();
    engineOutputs.numGains = (int) std::min (engine.getDuckGains().size(), engine.getTrimGains().size());
    engineOutputs.focusActive = engine.isFocusActive();
    engineOutputs.makeupEstimate = engine.getMakeupEstimate();
    engineOutputs.minimumGainEstimate = engine.getMinimumGainEstimate();

    // The history freezes once the input has been silent for a while.
    LevelHistory* history = &levelHistory;
    if (! outputStage.isSignalPresent())
    {
        levelHistory.discardColumn();
        history = nullptr;
    }

    const float blockOutputPeak = outputStage.process (block, dryBuffer, engineOutputs, switches, input.peak, history);

    // Each value stands alone and only this thread writes it: plain stores.
    inputPeak.store (input.peak, std::memory_order_relaxed);
    outputPeak.store (blockOutputPeak, std::memory_order_relaxed);
    inputRms.store (outputStage.getInputRms(), std::memory_order_relaxed);
    outputRms.store (outputStage.getOutputRms(), std::memory_order_relaxed);
    signalPresent.store (outputStage.isSignalPresent(), std::memory_order_relaxed);
}

// Presets and saved settings ----------------------------------------------------------------

namespace
{
    /** After a preset choice in the editor, hosts often echo a program change back (sometimes
        for a stale program); within this window only the editor's own choice gets through. */
    constexpr juce::uint32 hostEchoGuardMs = 750;
} // namespace

int DuneProcessor::getNumPrograms()
{
    return std::max (1, static_cast<int> (factoryPresets.size()));
}

int DuneProcessor::getCurrentProgram()
{
    return selectedPreset.load();
}

void DuneProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= static_cast<int> (factoryPresets.size()))
        return;

    // Unsigned difference: stays correct when the counter wraps around.
    const juce::uint32 sinceEditorChoice = millisecondClock() - lastEditorPresetTime.load();

    if (index != lastEditorPreset.load() && sinceEditorChoice < hostEchoGuardMs)
        return;

    selectedPreset.exchange (index);
    applyPreset (index);
}

const juce::String DuneProcessor::getProgramName (int index)
{
    if (index < 0 || index >= static_cast<int> (factoryPresets.size()))
        return {};

    return factoryPresets[static_cast<size_t> (index)].name;
}

bool DuneProcessor::applyPreset (int index)
{
    if (index < 0 || index >= static_cast<int> (factoryPresets.size()))
        return false;

    applyFactoryPreset (factoryPresets[static_cast<size_t> (index)], parameterTree);
    presetSelection.chooseFactory (factoryPresets[static_cast<size_t> (index)].values, parameterTree);
    return true;
}

void DuneProcessor::selectPresetFromEditor (int index)
{
    if (index < 0 || index >= static_cast<int> (factoryPresets.size()))
        return;

    lastEditorPreset.exchange (index);
    lastEditorPresetTime.exchange (millisecondClock());
    selectedPreset.exchange (index);
    applyPreset (index);
}

void DuneProcessor::selectUserPresetFromEditor (const juce::String& name, const std::map<juce::String, float>& values)
{
    // No program index equals -1, so for the guard's span every host program change is an
    // echo to ignore, the factory preset last chosen included.
    lastEditorPreset.exchange (-1);
    lastEditorPresetTime.exchange (millisecondClock());
    applyFactoryPreset ({ name, values }, parameterTree);
    presetSelection.chooseUser (name, values, parameterTree);
}

void DuneProcessor::userPresetSaved (const juce::String& name)
{
    std::map<juce::String, float> current;

    for (const auto& id : userPresetParameterIds())
        if (const auto* parameter = parameterTree.getParameter (id))
            current[id] = parameter->convertFrom0to1 (parameter->getValue());

    presetSelection.chooseUser (name, current, parameterTree);
}

void DuneProcessor::userPresetRenamed (const juce::String& newName)
{
    presetSelection.rename (newName);
}

void DuneProcessor::setUiScale (float scale)               { uiScale.exchange (limitUiScale (scale)); }
void DuneProcessor::setGrResponseMs (float milliseconds)   { grResponseMs.exchange (limitResponseMs (milliseconds)); }
void DuneProcessor::setOutResponseMs (float milliseconds)  { outResponseMs.exchange (limitResponseMs (milliseconds)); }

void DuneProcessor::setMillisecondClock (MillisecondClock clock)
{
    if (clock != nullptr)
        millisecondClock = std::move (clock);
}

void DuneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    SavedSettings settings;
    settings.selectedPreset = selectedPreset.load();
    settings.uiScale = uiScale.load();
    settings.grResponseMs = grResponseMs.load();
    settings.outResponseMs = outResponseMs.load();
    settings.userPresetName = presetSelection.getUserPresetName();
    settings.userPresetModified = settings.userPresetName.isNotEmpty() && presetSelection.isModified (parameterTree);

    writeSavedState (parameterTree, settings, destData);
}

void DuneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Everything is parsed and checked first; only a state that passed is applied, and
    // applying it cannot fail, so the processor is never left half restored.
    auto restored = readSavedState (data, sizeInBytes, parameterTree, selectedPreset.load(),
                                    static_cast<int> (factoryPresets.size()));

    if (! restored.has_value())
        return;

    // The saved parameter values are restored as they were; the preset is not re-applied.
    selectedPreset.exchange (restored->settings.selectedPreset);
    lastEditorPreset.exchange (restored->settings.selectedPreset);
    setUiScale (restored->settings.uiScale);
    setGrResponseMs (restored->settings.grResponseMs);
    setOutResponseMs (restored->settings.outResponseMs);

    parameterTree.replaceState (restored->tree);

    const auto& selected = factoryPresets[static_cast<size_t> (restored->settings.selectedPreset)];
    presetSelection.restore (restored->settings.userPresetName, restored->settings.userPresetModified,
                             selected.values, parameterTree);
}
} // namespace dune

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new dune::DuneProcessor();
}
