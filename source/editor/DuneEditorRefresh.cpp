// The editor's refresh tick: read what the processor publishes, decide what to show with the
// plain functions of RefreshLogic, and push it into the widgets, which repaint only on change.

#include "DuneEditor.h"
#include "RefreshLogic.h"

#include "plugin/Parameters.h"

namespace dune
{
namespace
{
/** The history in the display's order: oldest column first, newest last. */
void copyOldestFirst (const std::array<float, HistorySnapshot::numColumns>& ring, std::int32_t writeIndex,
                      embervault::gui::VisualiserState::Series& out) noexcept
{
    // The write index is taken as the slot holding the oldest column, so reading starts there and
    // wraps round. The double modulo keeps a negative index in range: with 8 columns, 10 gives 2
    // and -1 gives 7. From a start of 6 the order is 6, 7, then 0 to 5.
    const auto size = (std::int32_t) ring.size();
    const auto start = ((writeIndex % size) + size) % size;

    for (std::int32_t i = 0; i < size; ++i)
        out[(size_t) i] = ring[(size_t) ((start + i) % size)];
}
} // namespace

void DuneEditor::timerCallback()
{
    // A tick reads, decides, then shows. decide gets the memory left by the tick before and
    // returns the one for the next. readPublished also updates displayState, so it has to run
    // before show hands that state to the visualiser.
    const auto now = readPublished();
    const auto shown = refresh::decide (tickMemory, now);
    tickMemory = shown.memory;
    show (now, shown);
    updateHoverHelp();
}

refresh::Published DuneEditor::readPublished()
{
    refresh::Published now;
    now.params = readParamSnapshot (params);
    now.bypass = readSwitch (params[Param::bypass]);
    now.delta = readSwitch (params[Param::delta]);
    now.engine = processor.getEngineSnapshot();
    now.present = processor.isSignalPresent();
    now.inputPeak = processor.getInputPeak();
    now.inputRms = processor.getInputRms();
    // The output peak feeds both the meter and the readout: read once, both show one value.
    now.outputPeak = processor.getOutputPeak();
    now.outputRms = processor.getOutputRms();
    now.hostBpm = processor.getHostBpm();
    now.nonFiniteRepaired = processor.takeNonFiniteRepaired();
    now.blockSplit = processor.takeBlockSplitOccurred();
    now.grResponseMs = processor.getGrResponseMs();
    now.outResponseMs = processor.getOutResponseMs();
    now.currentProgram = processor.getCurrentProgram();

    // The 20 KB history copy only happens when the audio thread wrote a new column.
    const auto previousCount = historyCache.historyWriteCount;
    // Tested for inequality rather than greater-than, so a counter that wraps still triggers the
    // copy.
    if (processor.getHistoryWriteCount() != previousCount)
    {
        historyCache = processor.getHistorySnapshot();
        ++historyCopies;

        auto& s = displayState;
        // All five series are unrolled with the same write index, which keeps their columns
        // aligned.
        copyOldestFirst (historyCache.historyInPeak, historyCache.historyWriteIndex, s.historyInPeak);
        copyOldestFirst (historyCache.historyInRms, historyCache.historyWriteIndex, s.historyInRms);
        copyOldestFirst (historyCache.historyOutPeak, historyCache.historyWriteIndex, s.historyOutPeak);
        copyOldestFirst (historyCache.historyOutRms, historyCache.historyWriteIndex, s.historyOutRms);
        copyOldestFirst (historyCache.historyGainDb, historyCache.historyWriteIndex, s.historyGainDb);
    }

    // Taken from the cache, not from the processor's live counter, which may have moved on since
    // the copy. The count therefore matches the columns in displayState.
    now.historyWriteCount = historyCache.historyWriteCount;
    // Unsigned subtraction gives the right distance across a wrap: from 0xFFFFFFFF to 2 is 3.
    // Without a new copy the result is 0.
    now.newHistoryColumns = (std::uint32_t) historyCache.historyWriteCount - (std::uint32_t) previousCount;
    // Must follow the unrolling above, which puts the new columns at the end of the series.
    now.deepestNewGainDb = refresh::deepestNewGainDb (displayState.historyGainDb, now.newHistoryColumns);
    return now;
}

void DuneEditor::show (const refresh::Published& now, const refresh::Shown& shown)
{
    inputMeter.pushLevels (now.inputPeak, now.inputRms);
    outputMeter.pushLevels (now.outputPeak, now.outputRms);
    inputMeter.setSignalPresent (now.present);
    outputMeter.setSignalPresent (now.present);

    // The decided values are merged into displayState first, so the comparison below sees the
    // complete new state.
    shown.display.applyTo (displayState);
    if (refresh::displayScalarsDiffer (displayState, visualiser.getState()))
        visualiser.setState (displayState);

    gainReductionReadout.setValue (shown.gainReduction.text, shown.gainReduction.fraction);
    outputReadout.setValue (shown.output.text, shown.output.fraction);
    statusChip.setStatus (shown.status.text, shown.status.colour);

    // A preset chosen by the host, a restored state or a modified preset shows up without
    // running the box's action.
    shownPreset = shown.selectedPreset;
    userPresets->refresh();

    // Entries without a knob or a parameter are skipped. The text is fetched on every tick, so
    // changes made by host automation show up as well.
    for (const auto& control : controls)
        if (control.knob != nullptr && control.parameter != nullptr)
            control.knob->setValueText (control.parameter->getCurrentValueAsText());
}

void DuneEditor::updateHoverHelp()
{
    // Polled in real time, because a timer tick comes with no mouse or key event that would carry
    // the modifiers.
    const auto modifiers = juce::ModifierKeys::getCurrentModifiersRealtime();
    const bool held = modifiers.isShiftDown() || modifiers.isAltDown();
    updateHoverHelp (held, getMouseXYRelative());
}

// Takes the key state and the position as plain arguments, so it does not depend on the real
// keyboard and mouse. The position is relative to the editor.
void DuneEditor::updateHoverHelp (bool modifierHeld, juce::Point<int> m)
{
    if (infoBubble == nullptr)
        return;

    juce::String tip;

    if (modifierHeld && getLocalBounds().contains (m))
    {
        // Starts at the innermost component under the mouse and climbs towards the editor, which
        // is itself left out. The first non-empty tooltip wins, so a child without a text of its
        // own falls back to its parent's.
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
        // Key released, mouse outside and no tooltip found all end here, because each leaves tip
        // empty.
        if (infoBubble->isVisible())
            infoBubble->setVisible (false);
        return;
    }

    infoBubble->setText (tip);
    // Read after setText, so the placement uses the size the bubble has with the current text.
    const juce::Point<int> bubbleSize { infoBubble->getWidth(), infoBubble->getHeight() };
    infoBubble->setTopLeftPosition (refresh::bubblePosition (m, bubbleSize, { getWidth(), getHeight() }));
    infoBubble->setVisible (true);
    // Passing false leaves the keyboard focus where it is.
    infoBubble->toFront (false);
}
} // namespace dune
