#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

// The user-preset file: a small XML document that anyone can read, mail to a friend or keep
// under version control. Only juce_core is used here, so the command-line host (which loads
// Dune as a VST3 and never links its code) reads and writes exactly the same files.
namespace dune::presets
{
inline constexpr const char* fileExtension = ".dunepreset";
inline constexpr const char* rootTag = "DunePreset";

/** The file's format (its "stateVersion" attribute). Settings a newer Dune adds are only more
    PARAM elements, which an older reader skips with a warning, so a newer Dune's presets still
    open in an older one: the number changes only when the file's layout does. */
inline constexpr int formatVersion = 1;

/** Larger files are refused unread: a preset of today is well under 2 kB. */
inline constexpr size_t maxFileBytes = 64 * 1024;

/** Bypass and Delta are ways of listening, not part of a sound: a preset never holds them, so
    loading one can never leave the user listening to the difference or to nothing. */
bool presetHoldsParameter (const juce::String& parameterId);

/** One parameter as the file holds it: the plain value exactly as the saved state writes it. */
struct PresetValue
{
    juce::String id;
    juce::String valueText;
};

/** The whole file: XML declaration, the root naming the product and its version, the saved
    state's format version, and one PARAM element per value in the given order. */
juce::String writePresetText (const std::vector<PresetValue>& values, const juce::String& productVersion,
                              int stateVersion);

/** What a usable file holds, for the parameters the reader was told about. */
struct ReadPreset
{
    /** Known ids with their plain values in file order; a value that is not a number reads as
        NaN, so that the caller replaces it by the default just like an infinite one. */
    std::vector<std::pair<juce::String, double>> values;
    juce::StringArray unknownIds;   // PARAM ids this Dune does not have: skipped
    juce::StringArray missingIds;   // known ids the file does not set: they take their defaults
    juce::String writtenBy;         // the version of Dune that wrote the file, when it says

    /** One line about skipped or missing settings; empty when the file matched exactly. */
    juce::String warning() const;
};

/** A usable preset, or a one-line reason why the file cannot be used. */
struct PresetReadResult
{
    std::optional<ReadPreset> preset;
    juce::String error;
};

/** Reads a preset file's bytes. The text passes the saved state's checks first (plain ASCII XML,
    no DOCTYPE, comments or inner processing instructions, a bounded number of elements), must end
    with the root's closing tag (the parser accepts documents that just stop), must have the root
    tag exactly and a format no newer than `newestStateVersion`, and may not set one id twice.
    Other elements and attributes are skipped. */
PresetReadResult readPresetText (const void* data, size_t size, const juce::StringArray& knownIds,
                                 int newestStateVersion);
} // namespace dune::presets
