#pragma once

// What hosts and saved projects rely on, as lines of text: the contract of a released version is
// kept in a fixture (tests/fixtures/contract), written once from that release and never again, and
// every later build must reproduce its lines. New entries may follow the released ones, never
// replace them.

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <string>
#include <vector>

namespace dune::host_test
{
/** One kind of entry of the contract ("vst3", "program", …), in its order. */
using ContractLines = std::vector<std::string>;

/** A contract file read section by section: each line is "section | field | field …";
    blank lines and lines starting with '#' are comments. */
std::map<std::string, ContractLines> readContract (const juce::File& file);

/** The fixture of a released version (for example "1.0.0"). */
juce::File releasedContractFile (const juce::String& version);

/** Joins the fields of an entry into one contract line. */
std::string contractLine (const std::vector<juce::String>& fields);

/** What a VST3 host sees of each of the plug-in's own parameters, in the host's order (the
    wrapper's program selector is left out: its place moves when parameters are appended):
    the VST3 parameter id, the name, the VST3 step count, the default normalised value and the
    value texts at 0, 0.5 and 1. One more line names the host's bypass parameter by position. */
ContractLines vst3ParameterLines (juce::AudioPluginInstance& plugin);
ContractLines vst3BypassLines (juce::AudioPluginInstance& plugin);

/** The program names, in program order. */
ContractLines programLines (juce::AudioPluginInstance& plugin);

/** Checks that `today` begins with every line of `released`, in the same order. */
void expectReleasedLinesComeFirst (const ContractLines& released, const ContractLines& today, const std::string& section);

/** Checks that every line of `released` is among `today`'s lines, in any order (entries that
    hosts find by name, not by position). */
void expectReleasedLinesPresent (const ContractLines& released, const ContractLines& today, const std::string& section);
} // namespace dune::host_test
