// libFuzzer target: feeds arbitrary bytes to the user-preset reader, as a preset file someone
// was sent. A usable file is applied the way the editor applies it; afterwards every parameter
// must hold a finite value inside its range, and a refused file must leave the settings alone.
// Anything else traps, which libFuzzer reports with the input.

#include "plugin/DuneProcessor.h"
#include "plugin/ParameterTable.h"
#include "plugin/UserPresetValues.h"

#include <cmath>
#include <cstdint>

namespace
{
struct FuzzFixture
{
    FuzzFixture()
    {
        processor.setCurrentProgram (4);
        processor.getStateInformation (baseline);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    dune::DuneProcessor processor;
    juce::MemoryBlock baseline;
};

FuzzFixture& fixture()
{
    static FuzzFixture instance;
    return instance;
}

void require (bool condition)
{
    if (! condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& f = fixture();
    auto& processor = f.processor;
    processor.setStateInformation (f.baseline.getData(), static_cast<int> (f.baseline.getSize()));

    const auto read = dune::readUserPresetText (data, size);
    require (read.preset.has_value() != read.error.isNotEmpty());
    require (! read.error.containsChar ('\n'));

    if (! read.preset.has_value())
    {
        juce::MemoryBlock after;
        processor.getStateInformation (after);
        require (after == f.baseline);
        return 0;
    }

    require (! read.preset->warning().containsChar ('\n'));
    processor.selectUserPresetFromEditor ("Fuzzed", dune::resolveUserPresetValues (*read.preset, processor.parameterTree));

    for (const auto* id : dune::kParameterIds)
    {
        const auto* parameter = processor.parameterTree.getParameter (id);
        const float value = processor.parameterTree.getRawParameterValue (id)->load();
        const auto& range = parameter->getNormalisableRange();
        require (std::isfinite (value) && value >= range.start && value <= range.end);
    }

    return 0;
}
