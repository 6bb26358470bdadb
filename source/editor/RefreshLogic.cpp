/*
 * Turns one reading of the published engine values, plus the memory of the previous tick, into
 * what the editor draws. decide is the centre: it copies the old memory, runs the countdowns,
 * converts levels through the small functions above it, and returns both the values to show and
 * the memory for the next tick. That memory has to be passed back in, or countdowns and glides
 * would start over. applyTo then writes the result into the display's state, and
 * displayScalarsDiffer compares two such states.
 */
#include "RefreshLogic.h"

#include "gui/Palette.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace dune::refresh
{
namespace Palette = embervault::gui::Palette;

// The share of the level left at the deepest point is 1 − mix × amount, so Amount 0.5 at Mix 1
// leaves 0.5, about −6.0 dB. Nothing left is raised to 0.0001 (−80 dB) to keep the logarithm
// finite, and the last clamp then makes it −48 dB.
float computeFloorDb (float amount, float mix) noexcept
{
    const float remaining = juce::jlimit (0.0f, 1.0f, 1.0f - mix * amount);
    const float floorDb = 20.0f * std::log10 (juce::jmax (remaining, 0.0001f));
    // A non-finite Amount or Mix leaves nothing sensible to draw: show no duck.
    return std::isfinite (floorDb) ? juce::jlimit (deepestGainReductionDb, 0.0f, floorDb) : 0.0f;
}

float responseCoefficient (float responseMs) noexcept
{
    const double tau = std::isfinite (responseMs) ? juce::jmax ((double) responseMs * 0.001, 0.02) : 0.9;
    return (float) std::exp (-tickSeconds / tau);
}

// `k` is the share of the distance kept: from −12 dB towards 0 with k = 0.964 the next value is
// about −11.57 dB.
float followGainReduction (float heldDb, float targetDb, float k) noexcept
{
    if (targetDb < heldDb)
        return targetDb;

    return heldDb + (targetDb - heldDb) * (1.0f - k);
}

float followOutputPeak (float heldDb, float targetDb, float k) noexcept
{
    if (targetDb > heldDb)
        return targetDb;

    return heldDb + (targetDb - heldDb) * (1.0f - k);
}

float outputTargetDb (float outputPeak, bool present) noexcept
{
    // Written as a negated comparison so that a NaN peak counts as silence too.
    if (! present || ! (outputPeak > 0.000001f))
        return silentOutputDb;

    if (! std::isfinite (outputPeak))
        return 6.0f;

    return juce::jmax (20.0f * std::log10 (outputPeak), -100.0f);
}

float deepestNewGainDb (const embervault::gui::VisualiserState::Series& gainDbOldestFirst, std::uint32_t newColumns) noexcept
{
    const auto size = (std::uint32_t) gainDbOldestFirst.size();
    // Capping the count keeps the unsigned size - count from wrapping: with 100 columns and 3 new
    // ones the loop reads 97 to 99.
    const auto count = juce::jmin (newColumns, size);
    float deepest = 0.0f;

    for (auto i = size - count; i < size; ++i)
        if (gainDbOldestFirst[i] < deepest)
            deepest = gainDbOldestFirst[i];

    return deepest;
}

juce::String absentValueText()
{
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
}

ReadoutValue gainReductionReadout (float heldDb, bool present)
{
    if (! present)
        return { absentValueText(), 0.0f };

    // Anything shallower than −0.1 dB reads as zero, so no "-0.0 dB" appears. A held −12 dB gives
    // the fraction 12 / 48 = 0.25.
    const auto text = heldDb <= -0.1f ? juce::String (heldDb, 1) + " dB" : juce::String ("0.0 dB");
    return { text, juce::jlimit (0.0f, 1.0f, -heldDb / 48.0f) };
}

ReadoutValue outputReadout (float heldDb, bool present)
{
    if (! present)
        return { absentValueText(), 0.0f };

    // Rounded to the tenth the text shows first, so that −0.04 reads "0.0 dB", not "-0.0 dB".
    const float tenths = std::round (juce::jlimit (-60.0f, 6.0f, heldDb) * 10.0f);
    // The test against zero also catches the negative zero that rounding −0.4 gives. The fraction
    // spans −60 to 6 dB, so 0 dB is 60 / 66, about 0.91.
    return { juce::String (tenths == 0.0f ? 0.0f : tenths / 10.0f, 1) + " dB",
             juce::jlimit (0.0f, 1.0f, (heldDb + 60.0f) / 66.0f) };
}

// The order of the tests is the priority, and the first match wins. The key tests come before
// `midiMode` because the trigger mode can still be MIDI while the audio trigger is in charge.
Status chooseStatus (int signalFixedTicksLeft, int bufferSafeTicksLeft, bool midiMode, bool transportPlaying,
                     const EngineSnapshot& engine) noexcept
{
    using KeySource = DuckEngine::KeySource;
    const auto key = (KeySource) engine.keySource;

    if (signalFixedTicksLeft > 0)
        return { "SIGNAL FIXED", Palette::alert };
    if (bufferSafeTicksLeft > 0)
        return { "BUFFER SAFE", Palette::caution };
    if (engine.keySilent)
        return { "SIDECHAIN SILENT", Palette::caution };
    if (key == KeySource::sidechain)
        return { "AUDIO SIDECHAIN", Palette::midi };
    if (key == KeySource::input)
        return { "AUDIO INPUT", Palette::midi };
    if (midiMode)
        return { "MIDI TRIG", Palette::midi };
    if (transportPlaying)
        return { "HOST SYNC", Palette::accent };
    return { "SYNC READY", Palette::textDim };
}

// Leaves the history arrays alone. `feelIndex` indexes two tables unchecked, so it must be a valid
// row; decide falls back to 0 for an unknown factor.
void DisplayScalars::applyTo (embervault::gui::VisualiserState& s) const noexcept
{
    s.historyWriteCount = historyWriteCount;
    s.bypassed = bypassed;
    s.noSignal = noSignal;
    s.idle = idle;
    s.invert = invert;
    s.delta = delta;
    s.amountRecentlyChanged = amountRecentlyChanged;
    s.floorDb = floorDb;
    s.mix = mix;
    s.curve = curve;
    s.focus = focus;
    s.focusFreq = focusFreq;
    s.groove = groove;
    s.offsetMs = offsetMs;
    s.lengthIndex = lengthIndex;
    s.lengthStretch = kFeelFactors[(size_t) feelIndex];
    s.keyThreshold = keyThreshold;
    s.keyLevel = keyLevel;

    if (s.lengthMark != kFeelLengthMarks[(size_t) feelIndex]) // a new text only when the Feel changes
        s.lengthMark = kFeelLengthMarks[(size_t) feelIndex];

    s.bpm = bpm;
    s.cycleSeconds = cycleSeconds;
    s.cyclePhase = cyclePhase;
    s.cycleIndex = cycleIndex;
}

namespace
{
// A fresh count of 12 becomes 11 at once and reaches 0 on the twelfth tick; an idle count stays at
// 0 instead of going negative.
int countDown (int ticksLeft, bool restart, int fullCount) noexcept
{
    // Set on the tick that sees the event and decremented on the same tick.
    return juce::jmax (0, (restart ? fullCount : ticksLeft) - 1);
}

/** The choice a snapshot value came from (its index in the choice's table of values). */
template <std::size_t n>
int choiceIndexOf (const std::array<float, n>& values, float value, int fallback) noexcept
{
    // Exact equality suits only a float copied from the table; a value that is merely close gives
    // `fallback`.
    for (size_t i = 0; i < n; ++i)
        if (values[i] == value)
            return (int) i;

    return fallback;
}
} // namespace

Shown decide (const TickMemory& previous, const Published& now)
{
    Shown shown;
    auto& memory = shown.memory;
    auto& d = shown.display;
    // Starts from the old memory so that fields this tick leaves untouched, such as the shown
    // cycle during silence, carry over.
    memory = previous;

    memory.signalFixedTicks = countDown (previous.signalFixedTicks, now.nonFiniteRepaired, signalFixedTicks);
    memory.bufferSafeTicks = countDown (previous.bufferSafeTicks, now.blockSplit, bufferSafeTicks);

    const auto& p = now.params;
    d.historyWriteCount = now.historyWriteCount;
    d.bypassed = now.bypass;
    d.noSignal = ! now.present;
    d.idle = ! now.present && now.historyWriteCount == 0;
    d.invert = p.invert;
    d.delta = now.delta;
    d.mix = p.mix;
    d.curve = p.curve;
    d.focus = p.focus;
    d.focusFreq = p.focusFreq;
    d.groove = p.groove;
    d.offsetMs = p.offsetMs;
    d.floorDb = computeFloorDb (p.amount, p.mix);

    // `lastAmount` starts at −1, so the first tick only records the Amount and does not light the
    // label.
    const bool amountMoved = previous.lastAmount >= 0.0f && p.amount != previous.lastAmount;
    memory.amountChangeTicks = countDown (previous.amountChangeTicks, amountMoved, amountChangeTicks);
    memory.lastAmount = p.amount;
    d.amountRecentlyChanged = memory.amountChangeTicks > 0;

    // The cycle at the engine's own tempo; while the input is silent the display keeps the last
    // cycle length and position.
    d.lengthIndex = choiceIndexOf (kLengthBeats, p.lengthBeats, kDefaultLengthIndex);
    d.feelIndex = choiceIndexOf (kFeelFactors, p.feelFactor, 0);

    // With the audio trigger listening to the input, the display shows its threshold over the
    // input's envelopes (a sidechain's level is not drawn there, so neither is its threshold).
    if ((DuckEngine::KeySource) now.engine.keySource == DuckEngine::KeySource::input && std::isfinite (p.thresholdDb))
    {
        // Decibels to linear gain: −20 dB becomes 0.1. When the key is not the input, both fields
        // keep their default of 0.
        d.keyThreshold = std::pow (10.0f, juce::jlimit (-60.0f, 0.0f, p.thresholdDb) / 20.0f);
        d.keyLevel = now.engine.keyLevel;
    }
    d.bpm = DuckEngine::tempoFor (now.hostBpm);

    // Beats × 60 / bpm: one beat at 120 bpm is 0.5 s. Idle is let in so that the length follows
    // tempo and Length before the first signal.
    if (now.present || d.idle)
        memory.shownCycleSeconds = (float) ((double) p.cycleBeats() * 60.0 / d.bpm);
    if (now.present)
    {
        memory.shownPhase = now.engine.cyclePhase;
        memory.shownCycle = now.engine.cycleIndex;
    }

    d.cycleSeconds = memory.shownCycleSeconds;
    d.cyclePhase = memory.shownPhase;
    d.cycleIndex = memory.shownCycle;

    // Without a signal the target is 0 dB, so the held reduction goes on recovering while the
    // readout shows the dash.
    const float reduction = now.present ? juce::jmax (now.deepestNewGainDb, deepestGainReductionDb) : 0.0f;
    memory.grHeldDb = followGainReduction (previous.grHeldDb, reduction, responseCoefficient (now.grResponseMs));
    shown.gainReduction = gainReductionReadout (memory.grHeldDb, now.present);

    const float peakDb = outputTargetDb (now.outputPeak, now.present);
    memory.outHeldDb = followOutputPeak (previous.outHeldDb, peakDb, responseCoefficient (now.outResponseMs));
    shown.output = outputReadout (memory.outHeldDb, now.present);

    shown.status = chooseStatus (memory.signalFixedTicks, memory.bufferSafeTicks,
                                 p.triggerMode == TriggerMode::midi, now.engine.transportPlaying, now.engine);
    shown.selectedPreset = now.currentProgram;
    return shown;
}

// With an 800 px wide editor, a 200 px bubble and the pointer at 700, 716 + 200 passes 796, so x
// becomes 596. The final jmax wins over the right and bottom limits when the bubble is too big to
// fit.
juce::Point<int> bubblePosition (juce::Point<int> m, juce::Point<int> bubble, juce::Point<int> editor) noexcept
{
    int x = m.x + 16;
    if (x + bubble.x > editor.x - 4)
        x = editor.x - bubble.x - 4;

    int y = m.y + 20;
    if (y + bubble.y > editor.y - 4)
        y = m.y - bubble.y - 10;

    return { juce::jmax (4, x), juce::jmax (4, y) };
}

bool displayScalarsDiffer (const embervault::gui::VisualiserState& a, const embervault::gui::VisualiserState& b) noexcept
{
    return a.historyWriteCount != b.historyWriteCount
        || a.bypassed != b.bypassed
        || a.floorDb != b.floorDb
        || a.amountRecentlyChanged != b.amountRecentlyChanged
        || a.cycleSeconds != b.cycleSeconds
        || a.cyclePhase != b.cyclePhase
        || a.cycleIndex != b.cycleIndex
        || a.noSignal != b.noSignal
        || a.mix != b.mix
        || a.curve != b.curve
        || a.focus != b.focus
        || a.focusFreq != b.focusFreq
        || a.groove != b.groove
        || a.invert != b.invert
        || a.delta != b.delta
        || a.idle != b.idle
        || a.lengthIndex != b.lengthIndex
        || a.lengthMark != b.lengthMark
        || a.keyThreshold != b.keyThreshold
        || a.keyLevel != b.keyLevel
        || a.offsetMs != b.offsetMs
        || a.offsetRangeMs != b.offsetRangeMs
        || a.offsetStepMs != b.offsetStepMs
        || a.bpm != b.bpm;
}
} // namespace dune::refresh
