#include "FactoryPresets.h"

#include "ParameterTable.h"

#include <iterator>

namespace dune
{
namespace
{
    /** What every factory preset sets, in the order of a row's values. */
    constexpr Param presetParameters[] = { Param::amount, Param::length, Param::attack, Param::hold, Param::curve,
                                           Param::groove, Param::mix, Param::output, Param::focus, Param::focusFreq,
                                           Param::offset };
    constexpr auto numPresetValues = std::size (presetParameters);

    /** One row of the preset table: a name and a plain value per preset parameter ("length" is
        the choice index, 0 = 1/32 … 4 = 1/2). */
    struct PresetRow
    {
        const char* name;
        float values[numPresetValues];
    };

    FactoryPreset presetFrom (const PresetRow& row)
    {
        FactoryPreset preset;
        preset.name = row.name;

        for (size_t i = 0; i < numPresetValues; ++i)
            preset.values[rowOf (presetParameters[i]).id] = row.values[i];

        // Every factory length is meant straight: the Feel goes with the Length.
        preset.values[rowOf (Param::feel).id] = defaultOf (Param::feel);
        return preset;
    }

    /** "Default" is every parameter's default, so that it and a fresh instance never differ. */
    PresetRow defaultRow()
    {
        PresetRow row { "Default", {} };

        for (size_t i = 0; i < numPresetValues; ++i)
            row.values[i] = defaultOf (presetParameters[i]);

        return row;
    }
} // namespace

std::vector<FactoryPreset> createFactoryPresets()
{
    //  name                     amount  len  attack hold   curve  groove  mix   output focus  freq    offset
    static const PresetRow rows[] = {
        defaultRow(),
        { "Subtle Pump",       { 0.28f, 2.0f, 0.15f, 0.05f, 0.40f,  0.00f, 1.0f,  0.0f, 0.20f, 120.0f, 0.0f } },
        { "Strong Pump",       { 0.70f, 3.0f, 0.08f, 0.08f, 0.60f,  0.00f, 1.0f,  0.0f, 0.25f, 150.0f, 0.0f } },
        { "Hard Club Duck",    { 0.80f, 3.0f, 0.05f, 0.12f, 0.90f,  0.00f, 1.0f,  0.0f, 0.30f, 160.0f, 0.0f } },
        { "Techno Tight",      { 0.72f, 2.0f, 0.04f, 0.10f, 0.88f,  0.00f, 1.0f,  0.0f, 0.50f, 180.0f, 0.0f } },
        { "House Groove",      { 0.60f, 3.0f, 0.12f, 0.00f, 0.42f,  0.22f, 1.0f,  0.0f, 0.30f, 130.0f, 0.0f } },
        { "Psy Rolling Space", { 0.50f, 1.0f, 0.10f, 0.00f, 0.62f, -0.12f, 1.0f,  0.0f, 0.45f, 150.0f, 0.0f } },
        { "DnB Fast Duck",     { 0.58f, 1.0f, 0.04f, 0.05f, 0.92f,  0.00f, 1.0f,  0.0f, 0.60f, 200.0f, 0.0f } },
        { "Utility Safe",      { 0.40f, 3.0f, 0.15f, 0.00f, 0.40f,  0.00f, 1.0f, -1.0f, 0.00f, 140.0f, 0.0f } },
        { "Creative Abuse",    { 1.00f, 4.0f, 0.02f, 0.30f, 1.00f,  0.40f, 1.0f,  0.0f, 0.00f, 140.0f, 0.0f } },
    };

    std::vector<FactoryPreset> presets;
    presets.reserve (std::size (rows));

    for (const auto& row : rows)
        presets.push_back (presetFrom (row));

    return presets;
}
void applyFactoryPreset (const FactoryPreset& preset, juce::AudioProcessorValueTreeState& tree)
{
    for (const auto& [identifier, value] : preset.values)
    {
        auto* parameter = tree.getParameter (identifier);

        if (parameter == nullptr)
            continue;

        // One gesture per parameter so the host records each change as a single automation
        // move. convertTo0to1 snaps the plain value to the parameter's range and step first.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }
}
} // namespace dune
