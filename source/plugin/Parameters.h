#pragma once

#include "engine/ParamSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace dune
{
/** Parameter identifiers: the names every part of the product uses to find a parameter
    (attachments, presets, saved state). Their order is the host's parameter order. */
namespace ParamIds
{
    inline constexpr const char* amount      = "amount";
    inline constexpr const char* length      = "length";
    inline constexpr const char* attack      = "attack";
    inline constexpr const char* hold        = "hold";
    inline constexpr const char* curve       = "curve";
    inline constexpr const char* groove      = "groove";
    inline constexpr const char* mix         = "mix";
    inline constexpr const char* output      = "output";
    inline constexpr const char* focus       = "focus";
    inline constexpr const char* focusFreq   = "focusFreq";
    inline constexpr const char* offset      = "offset";
    inline constexpr const char* triggerMode = "triggerMode";
    inline constexpr const char* invert      = "invert";
    inline constexpr const char* bypass      = "bypass";
    inline constexpr const char* delta       = "delta";
    inline constexpr const char* autoGain    = "autoGain";
} // namespace ParamIds

/** The sixteen identifiers in creation order. */
const std::array<const char*, 16>& allParameterIds();

/** Choice texts of "length" ("1/32" … "1/2"), also used by the editor's Length selector. */
const juce::StringArray& lengthChoiceNames();

/** Choice texts of "triggerMode" ("Host Sync", "MIDI"). */
const juce::StringArray& triggerModeChoiceNames();

/** Builds the sixteen parameters in host order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** One pointer per parameter to its raw (plain-value) atomic; null when the tree lacks it. */
struct ParamPointers
{
    std::atomic<float>* amount      = nullptr;
    std::atomic<float>* length      = nullptr;
    std::atomic<float>* attack      = nullptr;
    std::atomic<float>* hold        = nullptr;
    std::atomic<float>* curve       = nullptr;
    std::atomic<float>* groove      = nullptr;
    std::atomic<float>* mix         = nullptr;
    std::atomic<float>* output      = nullptr;
    std::atomic<float>* focus       = nullptr;
    std::atomic<float>* focusFreq   = nullptr;
    std::atomic<float>* offset      = nullptr;
    std::atomic<float>* triggerMode = nullptr;
    std::atomic<float>* invert      = nullptr;
    std::atomic<float>* bypass      = nullptr;
    std::atomic<float>* delta       = nullptr;
    std::atomic<float>* autoGain    = nullptr;

    static ParamPointers fromTree (juce::AudioProcessorValueTreeState& tree);
};

/** Reads every engine parameter once, lock-free, with the documented fallbacks. */
ParamSnapshot readParamSnapshot (const ParamPointers& pointers) noexcept;

/** A switch read straight from its raw value: on when present and ≥ 0.5. */
inline bool readSwitch (const std::atomic<float>* raw) noexcept
{
    return raw != nullptr && raw->load (std::memory_order_relaxed) >= 0.5f;
}
} // namespace dune
