/*
 * Turns what a host sees of a plug-in into lines of text and compares them with the lines kept for
 * a release. One side is built from a live instance, the other is read from a fixture and grouped
 * by its first field. Both use the same separator and number format, so entries can be compared as
 * plain strings. The checks report through GoogleTest without stopping the caller, so they must
 * run inside a test.
 */
#include "ReleasedContract.h"

#include "HostedParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace dune::host_test
{
namespace
{
    // Part of the stored format: with another separator, existing fixtures would no longer split
    // into sections or match the built lines.
    constexpr const char* separator = " | ";

    // The wrapper's program selector, 'prst'.
    constexpr juce::uint32 programChangeParameterId = 0x70727374;

    // A fixed number of decimals keeps float noise out of the text comparison: 0.1f widened to
    // double still prints as 0.100000.
    juce::String sixDecimals (double value)
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.6f", value);
        return text;
    }

    /** The step count a VST3 host reads: 0 for a continuous parameter, else one less than the
        number of values. */
    int vst3StepCount (const juce::AudioProcessorParameter& parameter)
    {
        // A choice of 5 gives 4 and a switch gives 1. A discrete parameter that reports JUCE's
        // default step count is treated as continuous.
        const auto steps = parameter.getNumSteps();
        return parameter.isDiscrete() && steps > 0 && steps < juce::AudioProcessor::getDefaultNumParameterSteps() ? steps - 1 : 0;
    }

    // A parameter without an id counts as ours, so it appears in the lines as "id none" instead of
    // vanishing.
    bool isOurs (const juce::AudioProcessorParameter& parameter)
    {
        return render::hostedParameterId (parameter).value_or (0) != programChangeParameterId;
    }

    std::string allLines (const ContractLines& lines)
    {
        std::string text;
        for (const auto& line : lines)
            text += "  " + line + "\n";
        return text;
    }
} // namespace

std::map<std::string, ContractLines> readContract (const juce::File& file)
{
    std::map<std::string, ContractLines> sections;
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());

    for (const auto& line : lines)
    {
        if (line.trim().isEmpty() || line.trimStart().startsWithChar ('#'))
            continue;

        // The whole line is stored, section name included, because contractLine() builds the other
        // side the same way. A line without a separator becomes a section of its own.
        sections[line.upToFirstOccurrenceOf (separator, false, false).toStdString()].push_back (line.toStdString());
    }

    return sections;
}

juce::File releasedContractFile (const juce::String& version)
{
    return juce::File (DUNE_CONTRACT_FIXTURES).getChildFile ("dune-" + version + ".txt");
}

std::string contractLine (const std::vector<juce::String>& fields)
{
    juce::StringArray parts;
    for (const auto& field : fields)
        parts.add (field);
    return parts.joinIntoString (separator).toStdString();
}

ContractLines vst3ParameterLines (juce::AudioPluginInstance& plugin)
{
    ContractLines lines;

    for (auto* parameter : plugin.getParameters())
    {
        if (! isOurs (*parameter))
            continue;

        const auto id = render::hostedParameterId (*parameter);
        lines.push_back (contractLine ({ "vst3",
                                         "id " + (id.has_value() ? juce::String (*id) : juce::String ("none")),
                                         parameter->getName (128),
                                         "steps " + juce::String (vst3StepCount (*parameter)),
                                         "default " + sixDecimals (parameter->getDefaultValue()),
                                         "at 0: " + parameter->getText (0.0f, 128),
                                         "at 0.5: " + parameter->getText (0.5f, 128),
                                         "at 1: " + parameter->getText (1.0f, 128) }));
    }

    return lines;
}

ContractLines vst3BypassLines (juce::AudioPluginInstance& plugin)
{
    auto* bypass = plugin.getBypassParameter();
    // Counted among all the host's parameters, with -1 for no bypass, so a lost bypass changes the
    // line instead of dropping it.
    const auto position = bypass == nullptr ? -1 : plugin.getParameters().indexOf (bypass);
    return { contractLine ({ "vst3-bypass", "position " + juce::String (position),
                             bypass == nullptr ? juce::String ("none") : bypass->getName (128) }) };
}

ContractLines programLines (juce::AudioPluginInstance& plugin)
{
    ContractLines lines;

    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        lines.push_back (contractLine ({ "program", juce::String (i), plugin.getProgramName (i) }));

    return lines;
}

void expectReleasedLinesComeFirst (const ContractLines& released, const ContractLines& today, const std::string& section)
{
    // An empty section would otherwise pass without comparing anything. A misspelt section name or
    // an unreadable fixture ends up here too.
    if (released.empty())
    {
        ADD_FAILURE() << "the fixture has no " << section << " entries; the build's:\n" << allLines (today);
        return;
    }

    for (size_t i = 0; i < released.size(); ++i)
    {
        if (i >= today.size())
        {
            ADD_FAILURE() << section << ": the build has " << today.size() << " entries, the release had "
                          << released.size() << "\nthe build's:\n" << allLines (today);
            return;
        }

        EXPECT_EQ (today[i], released[i]) << section << " entry " << i;
    }

    // HasFailure() covers the whole running test, so an earlier failure also prints this section.
    if (::testing::Test::HasFailure())
        std::cout << "the build's " << section << " entries:\n" << allLines (today);
}

void expectReleasedLinesPresent (const ContractLines& released, const ContractLines& today, const std::string& section)
{
    if (released.empty())
    {
        ADD_FAILURE() << "the fixture has no " << section << " entries; the build's:\n" << allLines (today);
        return;
    }

    // Duplicates are not counted: two equal released lines can both match a single line of
    // today's.
    for (const auto& line : released)
        EXPECT_NE (std::find (today.begin(), today.end(), line), today.end())
            << section << ": the release's entry is gone or changed:\n  " << line;

    if (::testing::Test::HasFailure())
        std::cout << "the build's " << section << " entries:\n" << allLines (today);
}
} // namespace dune::host_test
