// Writes the seed corpus for the saved-state fuzzer: real saved states in both delivery
// modes (see StateFuzzer.cpp) plus a few hand-made edge cases.
// Usage: state_fuzz_seeds <directory>

#include "plugin/DuneProcessor.h"

#include <cstring>
#include <iostream>

namespace
{
// Puts the delivery byte in front of the data: StateFuzzer tests its lowest bit, so 1 asks for the
// header and 0 passes the rest on as it is. The explicit length of 1 matters, because "\x00" read
// as a C string would be empty.
void writeSeed (const juce::File& directory, const juce::String& name, bool wrapInHeader, const void* data, size_t size)
{
    juce::MemoryBlock seed;
    seed.append (wrapInHeader ? "\x01" : "\x00", 1);
    seed.append (data, size);
    directory.getChildFile (name).replaceWithData (seed.getData(), seed.getSize());
}

void writeStateSeeds (const juce::File& directory, const juce::String& name, dune::DuneProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    writeSeed (directory, name + "-binary", false, state.getData(), state.getSize());

    // Takes the XML out of its binary wrapping, since the fuzzer adds a header of its own to seeds
    // marked 1.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    const auto text = xml->toString();
    writeSeed (directory, name + "-xml", true, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: state_fuzz_seeds <directory>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::File directory (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    // An existing directory counts as success, so the tool can be run again over the same corpus.
    if (! directory.createDirectory())
    {
        std::cerr << "cannot create " << argv[1] << "\n";
        return 1;
    }

    dune::DuneProcessor fresh;
    writeStateSeeds (directory, "fresh", fresh);

    // These settings lie inside the limits StateFuzzer checks: 0.75 to 2 for the scale, 100 to
    // 3000 ms for both response times.
    dune::DuneProcessor edited;
    edited.selectPresetFromEditor (6);
    edited.setUiScale (1.25f);
    edited.setGrResponseMs (300.0f);
    edited.setOutResponseMs (2500.0f);
    writeStateSeeds (directory, "edited", edited);

    // Neighbouring literals without a comma join, so this makes three seeds, edge-0 to edge-2.
    const char* edgeCases[] = {
        "<PARAMETERS stateVersion=\"0\" selectedPreset=\"42\" uiScale=\"nan\" grResponseMs=\"10\"/>",
        "<PARAMETERS selectedPreset=\"-3\" uiScale=\"5\"><PARAM id=\"amount\" value=\"inf\"/>"
        "<PARAM id=\"length\" value=\"-7\"/></PARAMETERS>",
        "<PARAMETERS uiScale=\"1e99988079071\"><PARAM id=\"focus\" value=\"0.449e99988079071\"/>"
        "<PARAM id=\"mix\" value=\"5e-99988079071\"/></PARAMETERS>",
    };

    int index = 0;
    // strlen leaves out the closing zero, which the fuzzer's wrapInHeader appends itself.
    for (const auto* text : edgeCases)
        writeSeed (directory, "edge-" + juce::String (index++), true, text, std::strlen (text));

    return 0;
}
