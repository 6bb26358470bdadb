// libFuzzer target: feeds arbitrary bytes to DuneProcessor::setStateInformation.
//
// The first input byte picks how the rest is delivered: even = as the host would hand it
// over, odd = wrapped in a valid binary-XML header, so that the fuzzer reaches the XML parser
// and the attribute handling instead of spending its time on the header check.
// After every restore the processor must hold usable values, and whatever it saves must load
// back to the same bytes; anything else traps, which libFuzzer reports with the input.

#include "plugin/DuneProcessor.h"
#include "plugin/Parameters.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
struct FuzzFixture
{
    FuzzFixture()
    {
        // Away from the defaults, so that a restore that changes nothing is visible too.
        processor.setCurrentProgram (4);
        processor.setUiScale (1.5f);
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

void requireUsableValues (dune::DuneProcessor& processor)
{
    require (processor.getCurrentProgram() >= 0 && processor.getCurrentProgram() < processor.getNumPrograms());
    require (processor.getUiScale() >= 0.75f && processor.getUiScale() <= 2.0f);
    require (processor.getGrResponseMs() >= 100.0f && processor.getGrResponseMs() <= 3000.0f);
    require (processor.getOutResponseMs() >= 100.0f && processor.getOutResponseMs() <= 3000.0f);

    for (const auto* id : dune::kParameterIds)
    {
        const auto* parameter = processor.parameterTree.getParameter (id);
        const float value = processor.parameterTree.getRawParameterValue (id)->load();
        const auto& range = parameter->getNormalisableRange();
        require (std::isfinite (value) && value >= range.start && value <= range.end);
        require (std::isfinite (parameter->getValue()));
    }
}

juce::MemoryBlock wrapInHeader (const uint8_t* data, size_t size)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (size + 1));
    out.write (data, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;

    auto& f = fixture();
    auto& processor = f.processor;

    // Every input starts from the same state, so a crash reproduces from its input alone.
    processor.setStateInformation (f.baseline.getData(), static_cast<int> (f.baseline.getSize()));

    if ((data[0] & 1) == 0)
    {
        processor.setStateInformation (data + 1, static_cast<int> (size - 1));
    }
    else
    {
        const auto wrapped = wrapInHeader (data + 1, size - 1);
        processor.setStateInformation (wrapped.getData(), static_cast<int> (wrapped.getSize()));
    }

    requireUsableValues (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    juce::MemoryBlock savedAgain;
    processor.getStateInformation (savedAgain);
    require (saved == savedAgain);

    return 0;
}
