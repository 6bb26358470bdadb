#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// User-preset files for the command-line host. The hosted Dune is known only through its saved
// state and its hosted parameters, so a preset goes in and out through the state: the values
// are put into the plug-in's own state, whose restore checks and clamps them exactly as it does
// for a project.
namespace dune::render
{
struct PresetOutcome
{
    juce::String error;     // the file cannot be used: nothing was changed
    juce::String warning;   // used, but ids were unknown or missing
};

/** Reads `file` and applies it to a freshly loaded plug-in (so a setting the file lacks keeps
    its default). */
PresetOutcome applyPresetFile (juce::AudioProcessor& plugin, const juce::File& file);

/** Writes the plug-in's current settings as a preset file (temporary file, then one rename).
    Empty on success, else a one-line reason. */
juce::String savePresetFile (juce::AudioPluginInstance& plugin, const juce::File& file);
} // namespace dune::render
