// The editor's refresh tick: read what the processor publishes, decide what to show with the
// plain functions of RefreshLogic, and push it into the widgets, which repaint only on change.

#include "DuneEditor.h"
#include "RefreshLogic.h"

#include "engine/ParamSnapshot.h"
#include "plugin/Parameters.h"

namespace dune
{
namespace
{
float rawValue (const juce::AudioProcessorValueTreeState& tree, const char* id) noexcept
{
    const auto* raw = tree.getRawParameterValue (id);
    return raw != nullptr ? raw->load (std::memory_order_relaxed) : 0.0f;
}

/** The history in the display's order: oldest column first, newest last. */
void copyOldestFirst (const std::array<float, HistorySnapshot::numColumns>& ring, std::int32_t writeIndex,
                      embervault::gui::VisualiserState::Series& out) noexcept
{
    const auto size = (std::int32_t) ring.size();
    const auto start = ((writeIndex % size) + size) % size;

    for (std::int32_t i = 0; i < size; ++i)
        out[(size_t) i] = ring[(size_t) ((start + i) % size)];
}
} // namespace

void DuneEditor::timerCallback()
{
    const auto& tree = processor.parameterTree;

    const bool midiMode = rawValue (tree, ParamIds::triggerMode) >= 0.5f;
    const auto engine = processor.getEngineSnapshot();
    const bool present = processor.isSignalPresent();
    const bool bypass = rawValue (tree, ParamIds::bypass) >= 0.5f;

    // The output peak feeds both the meter and the readout: read it once, so both show one value.
    const float outputPeak = processor.getOutputPeak();
    inputMeter.pushLevels (processor.getInputPeak(), processor.getInputRms());
    outputMeter.pushLevels (outputPeak, processor.getOutputRms());
    inputMeter.setSignalPresent (present);
    outputMeter.setSignalPresent (present);

    // The 20 KB history copy only happens when the audio thread wrote a new column.
    const auto previousCount = historyCache.historyWriteCount;
    if (processor.getHistoryWriteCount() != previousCount)
    {
        historyCache = processor.getHistorySnapshot();
        ++historyCopies;
    }

    refreshDisplay (engine, present, bypass, previousCount);

    const auto newColumns = (std::uint32_t) historyCache.historyWriteCount - (std::uint32_t) previousCount;
    refreshReadouts (present, outputPeak, refresh::deepestNewGainDb (displayState.historyGainDb, newColumns));

    if (processor.takeNonFiniteRepaired())
        signalFixedTicks = refresh::signalFixedTicks;
    if (signalFixedTicks > 0)
        --signalFixedTicks;

    if (processor.takeBlockSplitOccurred())
        bufferSafeTicks = refresh::bufferSafeTicks;
    if (bufferSafeTicks > 0)
        --bufferSafeTicks;

    refreshStatus (midiMode, engine.transportPlaying);
    refreshPresetBox();
    refreshKnobTexts();
    updateHoverHelp();
}

void DuneEditor::refreshDisplay (const EngineSnapshot& engine, bool present, bool bypass, std::int32_t previousCount)
{
    const auto& tree = processor.parameterTree;
    auto& s = displayState;

    if (historyCache.historyWriteCount != previousCount)
    {
        copyOldestFirst (historyCache.historyInPeak, historyCache.historyWriteIndex, s.historyInPeak);
        copyOldestFirst (historyCache.historyInRms, historyCache.historyWriteIndex, s.historyInRms);
        copyOldestFirst (historyCache.historyOutPeak, historyCache.historyWriteIndex, s.historyOutPeak);
        copyOldestFirst (historyCache.historyOutRms, historyCache.historyWriteIndex, s.historyOutRms);
        copyOldestFirst (historyCache.historyGainDb, historyCache.historyWriteIndex, s.historyGainDb);
    }

    s.historyWriteCount = historyCache.historyWriteCount;
    s.bypassed = bypass;
    s.noSignal = ! present;
    s.mix = rawValue (tree, ParamIds::mix);
    s.curve = rawValue (tree, ParamIds::curve);
    s.focus = rawValue (tree, ParamIds::focus);
    s.focusFreq = rawValue (tree, ParamIds::focusFreq);
    s.groove = rawValue (tree, ParamIds::groove);
    s.invert = rawValue (tree, ParamIds::invert) >= 0.5f;
    s.delta = rawValue (tree, ParamIds::delta) >= 0.5f;
    s.idle = ! present && historyCache.historyWriteCount == 0;

    const float amount = rawValue (tree, ParamIds::amount);
    s.floorDb = refresh::computeFloorDb (amount, s.mix);

    if (lastAmount >= 0.0f && amount != lastAmount)
        amountChangeTicks = refresh::amountChangeTicks;
    lastAmount = amount;
    if (amountChangeTicks > 0)
        --amountChangeTicks;
    s.amountRecentlyChanged = amountChangeTicks > 0;

    s.lengthIndex = juce::jlimit (0, (int) kLengthBeats.size() - 1, juce::roundToInt (rawValue (tree, ParamIds::length)));

    const double hostBpm = processor.getHostBpm();
    const double bpm = std::isfinite (hostBpm) ? juce::jlimit (1.0, 999.0, hostBpm) : 120.0;
    s.bpm = bpm;

    // While the input is silent the display keeps the last cycle length and position.
    if (present || s.idle)
        shownCycleSeconds = (float) ((double) kLengthBeats[(size_t) s.lengthIndex] * 60.0 / bpm);
    if (present)
    {
        shownPhase = engine.cyclePhase;
        shownCycle = engine.cycleIndex;
    }

    s.cycleSeconds = shownCycleSeconds;
    s.cyclePhase = shownPhase;
    s.cycleIndex = shownCycle;

    s.offsetMs = rawValue (tree, ParamIds::offset);
    s.offsetRangeMs = 50.0f;
    s.offsetStepMs = 0.1f;

    if (const auto* offset = tree.getParameter (ParamIds::offset))
    {
        const auto& range = offset->getNormalisableRange();
        s.offsetRangeMs = juce::jmax (std::abs (range.start), std::abs (range.end));
        s.offsetStepMs = range.interval;
    }

    if (refresh::displayScalarsDiffer (s, visualiser.getState()))
        visualiser.setState (s);
}

void DuneEditor::refreshReadouts (bool present, float outputPeak, float deepestNewGain)
{
    const float reduction = present ? juce::jmax (deepestNewGain, refresh::deepestGainReductionDb) : 0.0f;
    grHeldDb = refresh::followGainReduction (grHeldDb, reduction, refresh::responseCoefficient (processor.getGrResponseMs()));

    const auto gr = refresh::gainReductionReadout (grHeldDb, present);
    gainReductionReadout.setValue (gr.text, gr.fraction);

    const float peakDb = refresh::outputTargetDb (outputPeak, present);
    outHeldDb = refresh::followOutputPeak (outHeldDb, peakDb, refresh::responseCoefficient (processor.getOutResponseMs()));

    const auto out = refresh::outputReadout (outHeldDb, present);
    outputReadout.setValue (out.text, out.fraction);
}

void DuneEditor::refreshStatus (bool midiMode, bool transportPlaying)
{
    const auto status = refresh::chooseStatus (signalFixedTicks, bufferSafeTicks, midiMode, transportPlaying);
    statusChip.setStatus (status.text, status.colour);
}

void DuneEditor::refreshPresetBox()
{
    // A preset chosen by the host or a restored state shows up without running the box's action.
    const int selected = processor.getCurrentProgram();

    if (selected != shownPreset)
    {
        shownPreset = selected;
        presetBox.setSelectedId (selected + 1, juce::dontSendNotification);
    }
}

void DuneEditor::refreshKnobTexts()
{
    const auto knobs = knobsInParameterOrder();

    for (size_t i = 0; i < knobs.size(); ++i)
        if (auto* parameter = processor.parameterTree.getParameter (knobParameterIds()[i]))
            knobs[i]->setValueText (parameter->getCurrentValueAsText());
}

void DuneEditor::updateHoverHelp()
{
    const auto modifiers = juce::ModifierKeys::getCurrentModifiersRealtime();
    const bool held = modifiers.isShiftDown() || modifiers.isAltDown();
    updateHoverHelp (held, getMouseXYRelative());
}

void DuneEditor::updateHoverHelp (bool modifierHeld, juce::Point<int> m)
{
    if (infoBubble == nullptr)
        return;

    juce::String tip;

    if (modifierHeld && getLocalBounds().contains (m))
    {
        for (auto* c = getComponentAt (m); c != nullptr && c != this; c = c->getParentComponent())
        {
            if (auto* client = dynamic_cast<juce::TooltipClient*> (c))
            {
                tip = client->getTooltip();
                if (tip.isNotEmpty())
                    break;
            }
        }
    }

    if (tip.isEmpty())
    {
        if (infoBubble->isVisible())
            infoBubble->setVisible (false);
        return;
    }

    infoBubble->setText (tip);
    const int bw = infoBubble->getWidth();
    const int bh = infoBubble->getHeight();

    int x = m.x + 16;
    if (x + bw > getWidth() - 4)
        x = getWidth() - bw - 4;

    int y = m.y + 20;
    if (y + bh > getHeight() - 4)
        y = m.y - bh - 10;

    infoBubble->setBounds (juce::jmax (4, x), juce::jmax (4, y), bw, bh);
    infoBubble->setVisible (true);
    infoBubble->toFront (false);
}
} // namespace dune
