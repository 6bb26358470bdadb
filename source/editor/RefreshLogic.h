#pragma once

#include "gui/VisualiserState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// The "decide" step of the editor's refresh tick: plain functions from published numbers to what
// the meters, readouts, status chip and display should show. The tick runs 30 times a second, and
// every time constant here assumes that rate.
namespace dune::refresh
{
inline constexpr int periodMs = 33;
inline constexpr float ticksPerSecond = 30.0f;
inline constexpr double tickSeconds = 1.0 / ticksPerSecond;

// How long an abnormal audio event stays in the status chip: the count is set on the tick that
// sees the event and decremented on the same tick, so it shows for one tick less.
inline constexpr int signalFixedTicks = 90;
inline constexpr int bufferSafeTicks = 60;
// How long a changed Amount keeps the display's depth label lit (11 ticks including the first).
inline constexpr int amountChangeTicks = 12;

inline constexpr float deepestGainReductionDb = -48.0f;
inline constexpr float silentOutputDb = -60.0f;

/** The duck's deepest level in dB for raw Amount and Mix: −48 … 0. */
float computeFloorDb (float amount, float mix) noexcept;

/** The per-tick smoothing factor for a readout response time in milliseconds (20 ms at least). */
float responseCoefficient (float responseMs) noexcept;

/** Deeper reduction shows at once; recovery glides towards `target` by the factor `k`. */
float followGainReduction (float heldDb, float targetDb, float k) noexcept;

/** A higher peak shows at once; a fall glides towards `target` by the factor `k`. */
float followOutputPeak (float heldDb, float targetDb, float k) noexcept;

/** The output peak in dB that the readout chases: −60 for silence or an absent signal. */
float outputTargetDb (float outputPeak, bool present) noexcept;

/** The lowest gain among the newest `newColumns` history columns (oldest-first order), never
    above 0; counts beyond the history length mean the whole history. */
float deepestNewGainDb (const embervault::gui::VisualiserState::Series& gainDbOldestFirst, std::uint32_t newColumns) noexcept;

struct ReadoutValue
{
    juce::String text;
    float fraction = 0.0f;
};

ReadoutValue gainReductionReadout (float heldDb, bool present);
ReadoutValue outputReadout (float heldDb, bool present);

/** What the readouts show while the input is silent: an en dash. */
juce::String absentValueText();

struct Status
{
    const char* text;
    juce::Colour colour;
};

/** The status chip's text and colour: audio events first, then the trigger source. */
Status chooseStatus (int signalFixedTicksLeft, int bufferSafeTicksLeft, bool midiMode, bool transportPlaying) noexcept;

/** True when any field the display draws differs, apart from the history arrays themselves,
    which `historyWriteCount` stands for. */
bool displayScalarsDiffer (const embervault::gui::VisualiserState& a, const embervault::gui::VisualiserState& b) noexcept;
} // namespace dune::refresh
