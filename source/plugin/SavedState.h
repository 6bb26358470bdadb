#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace dune
{
/** The processor settings stored in the project next to the parameter values. */
struct SavedSettings
{
    int selectedPreset = 0;
    float uiScale = 1.0f;
    float grResponseMs = 900.0f;
    float outResponseMs = 900.0f;

    /** The user preset chosen last (empty: the factory preset above is the choice) and whether
        the settings had moved away from it. Older states have neither. */
    juce::String userPresetName;
    bool userPresetModified = false;
};

/** The saved-state format this Dune writes. Version 2 holds the parameters Dune 1.1 added;
    a version 1 state (Dune 1.0) or an unmarked one opens with each of them at its default,
    since a parameter the state does not hold returns to its default. A state from a newer
    Dune opens what this one knows: its parameters and settings, clamped as usual. What it does
    not know (further parameters, attributes) stays in the tree and is saved again with the
    project, now marked with this version. */
inline constexpr int kStateVersion = 2;

/** The oldest format: unmarked states and lower numbers load as this version. */
inline constexpr int kFirstStateVersion = 1;

inline constexpr float kMinUiScale = 0.75f;
inline constexpr float kMaxUiScale = 2.0f;
inline constexpr float kDefaultUiScale = 1.0f;

inline constexpr float kMinResponseMs = 100.0f;
inline constexpr float kMaxResponseMs = 3000.0f;
inline constexpr float kDefaultResponseMs = 900.0f;

/** Editor scale clamped to 0.75 … 2.0; NaN or infinite becomes 1.0. */
float limitUiScale (float scale) noexcept;

/** Readout response time clamped to 100 … 3000 ms; NaN or infinite becomes 900 ms. */
float limitResponseMs (float milliseconds) noexcept;

/** Writes the tree's current state plus the settings as binary-wrapped XML. The live tree
    is not modified: the settings go onto a copy. */
void writeSavedState (juce::AudioProcessorValueTreeState& tree, const SavedSettings& settings,
                      juce::MemoryBlock& destination);

/** A saved state that passed every check: the tree to install and the settings, already
    clamped. Applying it cannot fail, so a restore is never left half done. */
struct RestoredState
{
    juce::ValueTree tree;
    SavedSettings settings;
};

/** Parses and checks saved-state data without touching the processor.

    Returns nothing for data that is not ours: null or empty, no binary XML header, XML shorter
    than its header says (a truncated block), malformed XML, a root tag other than the tree's
    (exactly, case included), an element that repeats an attribute, bytes outside ASCII (we
    escape every other character), or XML shaped in ways our own writer never produces (a DOCTYPE,
    comments or CDATA, processing instructions after the XML declaration, or far more elements
    than a state has), which keeps hostile data away from the parser's recursive paths and
    from a text pattern it never finishes reading. Otherwise the settings are read and clamped (a missing
    "selectedPreset" keeps currentPreset), a "stateVersion" below 1 is raised to 1 on the
    returned tree, and parameter values that are not finite are replaced by the parameter's
    default while out-of-range ones are clamped to its range. A "userPreset" name that is not a
    valid preset name is dropped. */
std::optional<RestoredState> readSavedState (const void* data, int sizeInBytes,
                                             const juce::AudioProcessorValueTreeState& tree,
                                             int currentPreset, int numPresets);
} // namespace dune
