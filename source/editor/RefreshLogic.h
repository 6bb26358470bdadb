#pragma once

#include "engine/DuckEngine.h"
#include "engine/ParamSnapshot.h"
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

/** The status chip's text and colour: audio events first, then the trigger source (with the
    audio trigger, the key it listens to, or that the chosen sidechain is silent). */
Status chooseStatus (int signalFixedTicksLeft, int bufferSafeTicksLeft, bool midiMode, bool transportPlaying,
                     const EngineSnapshot& engine = {}) noexcept;

/** One plain-value read of everything the processor publishes, taken at the start of a tick.
    Parameters come through the engine's own typed pointers and reading rules (Length
    truncated to its choice, missing values replaced by defaults). */
struct Published
{
    ParamSnapshot params;
    bool bypass = false;
    bool delta = false;
    EngineSnapshot engine;
    bool present = false;
    float inputPeak = 0.0f, inputRms = 0.0f, outputPeak = 0.0f, outputRms = 0.0f;
    double hostBpm = 120.0;
    bool nonFiniteRepaired = false;     // taken: true once per event
    bool blockSplit = false;            // taken: true once per event
    float grResponseMs = 900.0f;
    float outResponseMs = 900.0f;
    int currentProgram = 0;
    std::int32_t historyWriteCount = 0;
    std::uint32_t newHistoryColumns = 0;   // columns written since the previous tick
    float deepestNewGainDb = 0.0f;         // the lowest gain among them, never above 0
};

/** What a tick carries over to the next one: countdowns, held readout values and the cycle the
    display keeps showing while the input is silent. */
struct TickMemory
{
    int signalFixedTicks = 0;
    int bufferSafeTicks = 0;
    int amountChangeTicks = 0;
    float lastAmount = -1.0f;
    float grHeldDb = 0.0f;
    float outHeldDb = silentOutputDb;
    float shownPhase = 0.0f;
    int shownCycle = 0;
    float shownCycleSeconds = 0.5f;
};

/** The display's fields that change from tick to tick (the history itself is copied only when
    new columns arrive). */
struct DisplayScalars
{
    std::int32_t historyWriteCount = 0;
    bool bypassed = false, noSignal = false, idle = false, invert = false, delta = false;
    bool amountRecentlyChanged = false;
    float floorDb = 0.0f, mix = 1.0f, curve = 0.5f, focus = 0.0f, focusFreq = 140.0f, groove = 0.0f;
    float offsetMs = 0.0f;
    int lengthIndex = kDefaultLengthIndex;
    int feelIndex = 0;
    float keyThreshold = 0.0f, keyLevel = 0.0f;
    double bpm = 120.0;
    float cycleSeconds = 0.5f, cyclePhase = 0.0f;
    int cycleIndex = 0;

    void applyTo (embervault::gui::VisualiserState&) const noexcept;
};

/** What one tick shows, and what it remembers for the next. */
struct Shown
{
    TickMemory memory;
    DisplayScalars display;
    ReadoutValue gainReduction, output;
    Status status;
    int selectedPreset = 0;
};

/** The tick's decision: from the previous tick's memory and this tick's reading to what the
    display, readouts, status chip and preset box show. Pure: same inputs, same result. */
Shown decide (const TickMemory& previous, const Published& now);

/** Where the hover bubble goes for a pointer in an editor of `editorSize`: 16 px right of and
    20 px below the pointer; left of it when it would pass 4 px before the right edge, above it
    (10 px clear) when it would pass the bottom; never closer than 4 px to the top or left. */
juce::Point<int> bubblePosition (juce::Point<int> pointer, juce::Point<int> bubbleSize, juce::Point<int> editorSize) noexcept;

/** True when any field the display draws differs, apart from the history arrays themselves,
    which `historyWriteCount` stands for. */
bool displayScalarsDiffer (const embervault::gui::VisualiserState& a, const embervault::gui::VisualiserState& b) noexcept;
} // namespace dune::refresh
