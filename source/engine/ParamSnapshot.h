#pragma once

#include <array>
#include <cstdint>

namespace dune
{
/** Cycle length in quarter-note beats for each "length" choice (1/32 … 1/2). */
inline constexpr std::array<float, 5> kLengthBeats { 0.125f, 0.25f, 0.5f, 1.0f, 2.0f };

/** Index of the default "length" choice ("1/4"). */
inline constexpr int kDefaultLengthIndex = 3;

/** The parameters the engine needs, read once per sub-block from the raw atomics.
    Every field already holds a usable value: missing or non-finite raw values have
    been replaced by the parameter defaults. No clamping happens here; the engine
    clamps where it consumes a value. */
struct ParamSnapshot
{
    float amount      = 0.5f;
    float lengthBeats = 1.0f;
    float attack      = 0.1f;
    float hold        = 0.0f;
    float curve       = 0.5f;
    float groove      = 0.0f;
    float mix         = 1.0f;
    float outputDb    = 0.0f;
    float focus       = 0.0f;
    float focusFreq   = 140.0f;
    float offsetMs    = 0.0f;
    int32_t triggerMode = 0; // 0 = Host Sync, 1 = MIDI
    bool invert       = false;

    /** Field by field; a NaN field makes two snapshots differ, which only costs a recomputation. */
    bool operator== (const ParamSnapshot& other) const noexcept
    {
        return amount == other.amount && lengthBeats == other.lengthBeats && attack == other.attack
            && hold == other.hold && curve == other.curve && groove == other.groove && mix == other.mix
            && outputDb == other.outputDb && focus == other.focus && focusFreq == other.focusFreq
            && offsetMs == other.offsetMs && triggerMode == other.triggerMode && invert == other.invert;
    }
};

enum TriggerMode : int32_t
{
    hostSync = 0,
    midi     = 1
};
} // namespace dune
