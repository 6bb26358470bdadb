// Writes the seed corpus for the preset fuzzer: presets of real settings and a few hand-made
// edge cases (unknown and missing ids, odd values, a newer format).
// Usage: preset_fuzz_seeds <directory>

#include "plugin/DuneProcessor.h"
#include "plugin/UserPresetValues.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: preset_fuzz_seeds <directory>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::File directory (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    directory.createDirectory();

    for (int program = 0; program < 10; program += 3)
    {
        dune::DuneProcessor processor;
        processor.setCurrentProgram (program);
        directory.getChildFile ("program-" + juce::String (program)).replaceWithText (dune::makeUserPresetText (processor.parameterTree));
    }

    const char* handMade[] = {
        "<DunePreset stateVersion=\"1\"><PARAM id=\"amount\" value=\"nan\"/><PARAM id=\"x\" value=\"1\"/></DunePreset>",
        "<DunePreset stateVersion=\"1\"><PARAM id=\"focusFreq\" value=\"1e308\"/><PARAM id=\"length\" value=\"-3\"/></DunePreset>",
        "<DunePreset stateVersion=\"2\"></DunePreset>",
        "<?xml version=\"1.0\"?><DunePreset><Other/><PARAM id=\"curve\" value=\"0.3\"/></DunePreset>",
    };

    int n = 0;
    for (const auto* text : handMade)
        directory.getChildFile ("hand-" + juce::String (n++)).replaceWithText (text);

    return 0;
}
