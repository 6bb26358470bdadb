#include "PresetSelection.h"

#include "UserPresetParameters.h"

#include <cmath>

namespace dune
{
namespace
{
    /** Far below one step of any parameter's range, far above the rounding of a value sent
        through the host and back. */
    constexpr float sameValueTolerance = 1.0e-4f;
} // namespace

void PresetSelection::setReference (const juce::String& name, const std::map<juce::String, float>& values,
                                    const juce::AudioProcessorValueTreeState& tree, bool unknownBase)
{
    std::map<juce::String, float> normalised;

    for (const auto& [id, plain] : values)
        if (const auto* parameter = tree.getParameter (id))
            normalised[id] = parameter->convertTo0to1 (plain);

    {
        const juce::ScopedLock sl (lock);
        userPresetName = name;
        reference = std::move (normalised);
        modifiedAtRestore = unknownBase;
    }

    ++changeCount;
}

void PresetSelection::chooseFactory (const std::map<juce::String, float>& values, const juce::AudioProcessorValueTreeState& tree)
{
    setReference ({}, values, tree, false);
}

void PresetSelection::chooseUser (const juce::String& name, const std::map<juce::String, float>& values,
                                  const juce::AudioProcessorValueTreeState& tree)
{
    setReference (name, values, tree, false);
}

void PresetSelection::restore (const juce::String& name, bool wasModified,
                               const std::map<juce::String, float>& factoryValues,
                               const juce::AudioProcessorValueTreeState& tree)
{
    if (name.isEmpty())
    {
        setReference ({}, factoryValues, tree, false);
        return;
    }

    // The file is not read on restore: the project's own values are what the preset set,
    // unless the project was saved modified, in which case nothing can clear the mark but
    // choosing a preset again.
    std::map<juce::String, float> restoredValues;

    if (! wasModified)
        for (const auto& id : userPresetParameterIds())
            if (const auto* parameter = tree.getParameter (id))
                restoredValues[id] = parameter->convertFrom0to1 (parameter->getValue());

    setReference (name, restoredValues, tree, wasModified);
}

void PresetSelection::rename (const juce::String& newName)
{
    {
        const juce::ScopedLock sl (lock);
        userPresetName = newName;
    }

    ++changeCount;
}

juce::String PresetSelection::getUserPresetName() const
{
    const juce::ScopedLock sl (lock);
    return userPresetName;
}

bool PresetSelection::isModified (const juce::AudioProcessorValueTreeState& tree) const
{
    const juce::ScopedLock sl (lock);

    if (modifiedAtRestore)
        return true;

    for (const auto& [id, value] : reference)
        if (const auto* parameter = tree.getParameter (id))
            if (std::abs (parameter->getValue() - value) > sameValueTolerance)
                return true;

    return false;
}
} // namespace dune
