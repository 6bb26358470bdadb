#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

namespace dune
{
/** One factory preset: a name and the plain values it sets, keyed by parameter identifier.
    The map keeps the identifiers in ascending order, which is the order they are applied in. */
struct FactoryPreset
{
    juce::String name;
    std::map<juce::String, float> values;
};

/** The ten factory presets in program order ("Default" first). Each sets the eleven shaping
    parameters and a straight Feel, and never the trigger parameters or the four switches. */
std::vector<FactoryPreset> createFactoryPresets();

/** Sets every value of the preset on the tree, one host automation gesture per parameter,
    in ascending identifier order. Identifiers the tree does not know are skipped. */
void applyFactoryPreset (const FactoryPreset& preset, juce::AudioProcessorValueTreeState& tree);
} // namespace dune
