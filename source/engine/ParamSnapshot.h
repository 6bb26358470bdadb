#pragma once

#include "plugin/ParameterTable.h"

#include <array>
#include <cstdint>

namespace dune
{
/** Cycle length in quarter-note beats for each "length" choice (1/32 … 1/2). */
inline constexpr std::array<float, 5> kLengthBeats { 0.125f, 0.25f, 0.5f, 1.0f, 2.0f };
static_assert (kLengthBeats.size() == kLengthChoices.size(), "one cycle length per Length choice");

/** How much each "feel" choice stretches the Length: Straight, Triplet (three in the time of
    two), Dotted (half as long again). */
inline constexpr std::array<float, 3> kFeelFactors { 1.0f, 2.0f / 3.0f, 1.5f };
static_assert (kFeelFactors.size() == kFeelChoices.size(), "one stretch per Feel choice");

/** Index of the default "length" choice. */
inline constexpr int kDefaultLengthIndex = static_cast<int> (defaultOf (Param::length));

/** The parameters the engine needs, read once per sub-block from the raw atomics.
    Every field already holds a usable value: missing or non-finite raw values have
    been replaced by the parameter defaults. No clamping happens here; the engine
    clamps where it consumes a value. */
struct ParamSnapshot
{
    float amount      = defaultOf (Param::amount);
    float lengthBeats = kLengthBeats[static_cast<std::size_t> (kDefaultLengthIndex)];
    float feelFactor  = kFeelFactors[static_cast<std::size_t> (defaultOf (Param::feel))];
    float attack      = defaultOf (Param::attack);
    float hold        = defaultOf (Param::hold);
    float curve       = defaultOf (Param::curve);
    float groove      = defaultOf (Param::groove);
    float mix         = defaultOf (Param::mix);
    float outputDb    = defaultOf (Param::output);
    float focus       = defaultOf (Param::focus);
    float focusFreq   = defaultOf (Param::focusFreq);
    float offsetMs    = defaultOf (Param::offset);
    int32_t triggerMode = static_cast<int32_t> (defaultOf (Param::triggerMode)); // 0 = Host Sync, 1 = MIDI
    bool invert       = defaultOf (Param::invert) >= 0.5f;
    float velocity    = defaultOf (Param::velocity);    // how far MIDI velocity sets each duck's depth
    bool audioTrigger = defaultOf (Param::audioTrigger) >= 0.5f; // hits in the key fire the duck
    int32_t triggerKey = static_cast<int32_t> (defaultOf (Param::triggerKey)); // see TriggerKey
    float thresholdDb = defaultOf (Param::threshold);
    float holdOffMs   = defaultOf (Param::holdOff);

    /** Whether each duck is fired by a trigger (a MIDI note-on, or an audio hit, which takes
        over from both Host Sync and MIDI while on) rather than by the host's grid. */
    bool firesOnTriggers() const noexcept { return audioTrigger || triggerMode == 1; }

    /** One duck cycle in quarter-note beats: the Length stretched by the Feel. */
    float cycleBeats() const noexcept { return lengthBeats * feelFactor; }

    /** Field by field; a NaN field makes two snapshots differ, which only costs a recomputation. */
    bool operator== (const ParamSnapshot& other) const noexcept
    {
        return amount == other.amount && lengthBeats == other.lengthBeats && feelFactor == other.feelFactor
            && attack == other.attack
            && hold == other.hold && curve == other.curve && groove == other.groove && mix == other.mix
            && outputDb == other.outputDb && focus == other.focus && focusFreq == other.focusFreq
            && offsetMs == other.offsetMs && triggerMode == other.triggerMode && invert == other.invert
            && velocity == other.velocity && audioTrigger == other.audioTrigger && triggerKey == other.triggerKey
            && thresholdDb == other.thresholdDb && holdOffMs == other.holdOffMs;
    }
};

enum TriggerMode : int32_t
{
    hostSync = 0,
    midi     = 1
};

/** Which signal the audio trigger listens to (the "triggerKey" choice's index). */
struct TriggerKey
{
    static constexpr int32_t automatic = 0;   // the sidechain when the host feeds it, otherwise the input
    static constexpr int32_t input     = 1;
    static constexpr int32_t sidechain = 2;
};
} // namespace dune
