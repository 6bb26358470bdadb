#pragma once

#include "UserPresetFormat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

// Between a preset file and the live parameters: what a preset of the current settings holds,
// and the plain values a read preset sets once defaults and ranges are applied.
namespace dune
{
/** The current settings as a preset file's text, each value written exactly as the saved state
    writes it (the tree's own text for the value). */
juce::String makeUserPresetText (juce::AudioProcessorValueTreeState& tree);

/** Reads preset bytes for this Dune's parameters (see presets::readPresetText). */
presets::PresetReadResult readUserPresetText (const void* data, size_t size);

/** The plain value of every preset parameter the tree has: the file's value clamped to the
    parameter's range, or the default where the file had none or a value that is not finite
    (as the saved state does). */
std::map<juce::String, float> resolveUserPresetValues (const presets::ReadPreset& preset,
                                                       const juce::AudioProcessorValueTreeState& tree);
} // namespace dune
