#include "UserPresetValues.h"

#include "SavedState.h"
#include "ParameterTable.h"
#include "UserPresetParameters.h"

#include "release/ReleaseSettings.h"

#include <cmath>

namespace dune
{
juce::String makeUserPresetText (juce::AudioProcessorValueTreeState& tree)
{
    // copyState flushes every parameter into the tree under its lock, so the values form one
    // consistent set even while the host automates.
    const auto state = tree.copyState();
    std::vector<presets::PresetValue> values;

    for (const auto& id : userPresetParameterIds())
    {
        const auto child = state.getChildWithProperty ("id", id);

        if (child.isValid() && child.hasProperty ("value"))
            values.push_back ({ id, child.getProperty ("value").toString() });
    }

    return presets::writePresetText (values, quillbourne::release::productVersion(), presets::formatVersion);
}

presets::PresetReadResult readUserPresetText (const void* data, size_t size)
{
    auto result = presets::readPresetText (data, size, userPresetParameterIds(), presets::formatVersion);

    // A preset Dune 1.0 wrote cannot hold what came later: those settings take their defaults
    // without a warning, which would otherwise greet every older preset.
    if (result.preset.has_value() && result.preset->writtenBy.startsWith ("1.0."))
        for (auto i = kDune10ParameterCount; i < kNumParameters; ++i)
            result.preset->missingIds.removeString (kParameterIds[i]);

    return result;
}

std::map<juce::String, float> resolveUserPresetValues (const presets::ReadPreset& preset,
                                                       const juce::AudioProcessorValueTreeState& tree)
{
    std::map<juce::String, float> plain;

    for (const auto& id : userPresetParameterIds())
        if (const auto* parameter = tree.getParameter (id))
            plain[id] = parameter->convertFrom0to1 (parameter->getDefaultValue());

    for (const auto& [id, value] : preset.values)
    {
        const auto* parameter = tree.getParameter (id);

        if (parameter == nullptr || ! std::isfinite (value))
            continue;

        const auto& range = parameter->getNormalisableRange();
        plain[id] = static_cast<float> (juce::jlimit (static_cast<double> (range.start),
                                                      static_cast<double> (range.end), value));
    }

    return plain;
}
} // namespace dune
