#pragma once

#include "ParameterTable.h"
#include "engine/ParamSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace dune
{
/** Choice texts of "length" ("1/32" … "1/2"), also used by the editor's Length selector. */
const juce::StringArray& lengthChoiceNames();

/** Builds every parameter of the table, in host order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** One pointer per parameter to its raw (plain-value) atomic; null when the tree lacks it. */
struct ParamPointers
{
    std::array<std::atomic<float>*, kNumParameters> raw {};

    std::atomic<float>* operator[] (Param p) const noexcept { return raw[static_cast<std::size_t> (p)]; }

    static ParamPointers fromTree (juce::AudioProcessorValueTreeState& tree);
};

/** Reads every engine parameter once, lock-free, with the table's defaults as fallbacks. */
ParamSnapshot readParamSnapshot (const ParamPointers& pointers) noexcept;

/** A switch read straight from its raw value: on when present and ≥ 0.5. */
inline bool readSwitch (const std::atomic<float>* raw) noexcept
{
    return raw != nullptr && raw->load (std::memory_order_relaxed) >= 0.5f;
}
} // namespace dune
