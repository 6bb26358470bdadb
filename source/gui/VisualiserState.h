#pragma once

#include <array>

namespace embervault::gui
{
/** Number of history columns the display shows: 1024 columns of 1/256 s each, about four
    seconds of audio. */
inline constexpr int visualiserHistorySize = 1024;

/** Everything the duck-lane display draws, assembled by the editor from the processor's
    published history and the parameter values. A plain record, copied whole. */
struct VisualiserState
{
    using Series = std::array<float, visualiserHistorySize>;

    // Linear levels per history column, oldest first (index 1023 is the newest).
    Series historyInPeak {};
    Series historyInRms {};
    Series historyOutPeak {};
    Series historyOutRms {};

    // Lowest duck gain per column in dB (<= 0), oldest first.
    Series historyGainDb {};

    int historyWriteCount = 0;      // columns written so far (the editor's change check; not drawn)

    bool bypassed = false;          // live layers drawn at half opacity
    float floorDb = 0.0f;           // effective duck depth, -48..0 dB
    bool amountRecentlyChanged = false;
    float cycleSeconds = 0.5f;      // one duck cycle in seconds
    float cyclePhase = 0.0f;        // 0..1 inside the current cycle
    int cycleIndex = 0;             // running cycle count: picks the brighter grid lines
    bool noSignal = false;
    float mix = 1.0f;
    float curve = 0.5f;
    float focus = 0.0f;
    float focusFreq = 140.0f;
    float groove = 0.0f;
    bool invert = false;
    bool delta = false;
    bool idle = false;              // nothing played yet: the start prompt replaces the live layers
    int lengthIndex = 3;
    juce::String lengthMark;        // after the Length's name: "T" for triplets, "." for dotted
    float lengthStretch = 1.0f;     // how much the mark stretches the Length's beats
    float keyThreshold = 0.0f;      // the audio trigger's threshold (linear) over the input; 0: none
    float keyLevel = 0.0f;          // the key's level (linear peak) now, beside it
    float offsetMs = 0.0f;
    float offsetRangeMs = 50.0f;
    float offsetStepMs = 0.1f;
    double bpm = 120.0;
};

/** What a drag on the display changes; the value passed to every gesture callback. */
enum class VisualiserTarget : int
{
    amount = 0,
    length = 1,
    offset = 2
};
} // namespace embervault::gui
