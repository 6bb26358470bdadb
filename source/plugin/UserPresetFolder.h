#pragma once

#include <juce_core/juce_core.h>

// The user's preset folder: where it is, which names a preset may have, and the file operations
// on it. Every write goes through a temporary file and one replacing move, so a crash, a full
// disk or a second instance saving the same name at once never leaves half a preset. Failures
// come back as one-line messages for the user; nothing here throws or shows anything.
namespace dune::presets
{
/** Linux: $XDG_DATA_HOME (when absolute, else ~/.local/share)/Quillbourne/Dune/Presets.
    Windows: Documents\Quillbourne\Dune\Presets. Only computed: created by the first save. */
juce::File userPresetFolder();

/** A preset name as the user typed it, checked: `name` is the name to use (spaces trimmed from
    both ends) when `problem` is empty. A preset's name is its file's name, so a name must be a
    file name on every system a preset may travel to: no / \ : * ? " < > |, no control
    characters, no leading dot or trailing dot, not a name Windows reserves (CON, NUL, COM1 …,
    with or without an extension) and at most 64 characters. */
struct NameCheck
{
    juce::String name;
    juce::String problem;
};

NameCheck checkPresetName (const juce::String& typed);

inline constexpr int maxNameLength = 64;

/** The names of the presets in `folder`, sorted ignoring case: regular files with the preset
    extension whose name passes checkPresetName. Reads no file's contents. */
juce::StringArray listPresetNames (const juce::File& folder);

/** The file of preset `name`. Names are matched ignoring case (they are the same file on
    Windows, so two of them must never exist), so an existing "Kick" answers for "kick". */
juce::File presetFile (const juce::File& folder, const juce::String& name);

/** True when a preset of that name (ignoring case) is in the folder. */
bool presetExists (const juce::File& folder, const juce::String& name);

/** Reads a preset file's bytes, refusing links, folders and anything too large; false with a
    one-line reason in `error`. */
bool readPresetFile (const juce::File& file, juce::MemoryBlock& contents, juce::String& error);

/** Writes `text` as preset `name` (creating the folder), replacing any preset of that name in
    one step. Empty on success, else a one-line reason. */
juce::String writePresetFile (const juce::File& folder, const juce::String& name, const juce::String& text);

/** Renames preset `from` to `to`, replacing a preset named `to`: the new file is written whole
    before the old one goes, so a crash between leaves both, never neither. */
juce::String renamePresetFile (const juce::File& folder, const juce::String& from, const juce::String& to);

juce::String deletePresetFile (const juce::File& folder, const juce::String& name);
} // namespace dune::presets
