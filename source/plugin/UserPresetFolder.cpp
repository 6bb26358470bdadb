/*
 * Finds the user's preset folder and lists, reads, writes, renames and deletes the preset files in
 * it. Names are checked by checkPresetName before a file is written under them, and presetFile
 * maps a name to the file that already carries it in any letter case. Nothing is cached: each
 * operation looks at the disk again. Writing, renaming and deleting return a message for the user,
 * empty on success, while readPresetFile returns a bool and fills its error text.
 */
#include "UserPresetFolder.h"

#include "UserPresetFormat.h"

#include "release/SupportFiles.h"

#include <cstring>

namespace dune::presets
{
namespace
{
    // Only composes the path; writePresetFile creates the folder on the first save.
    juce::File makerProductFolder (const juce::File& base)
    {
        return base.getChildFile (DUNE_MAKER_NAME).getChildFile ("Dune").getChildFile ("Presets");
    }

    // Expects the name without the preset extension. The stem is trimmed and upper-cased first, so
    // "con .old" is caught as CON. The test runs on every platform, so "nul" is refused on Linux
    // too.
    bool isReservedOnWindows (const juce::String& name)
    {
        // Windows keeps these device names whatever extension follows ("NUL.txt" is NUL too).
        const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
        static const juce::StringArray reserved { "CON", "PRN", "AUX", "NUL",
                                                  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
                                                  "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
        return reserved.contains (stem);
    }

    // Cuts by length without looking at the text, so the file name must already end in the
    // extension, in either letter case.
    juce::String nameOfFile (const juce::File& file)
    {
        return file.getFileName().dropLastCharacters (static_cast<int> (std::strlen (fileExtension)));
    }

    bool isPresetFileName (const juce::String& fileName)
    {
        return fileName.endsWithIgnoreCase (fileExtension)
            && checkPresetName (fileName.dropLastCharacters (static_cast<int> (std::strlen (fileExtension)))).problem.isEmpty();
    }

    /** A fresh name per write: two instances saving the same preset at once each write their
        own temporary file, and the last replacing move wins whole. The leading dot and the
        extension keep it out of the preset list. */
    juce::File temporarySibling (const juce::File& target)
    {
        // Staying in the target's folder keeps both files on one volume, so the final move can be
        // a plain rename.
        return target.getSiblingFile ("." + target.getFileNameWithoutExtension() + "."
                                      + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp");
    }

    juce::String unwritableFolderMessage (const juce::File& folder)
    {
        return "Could not save: the preset folder " + folder.getFullPathName().quoted() + " cannot be written.";
    }
} // namespace

juce::File userPresetFolder()
{
   #if JUCE_WINDOWS
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // An empty File means the system reports no such folder. It is passed on as it is, and
    // writePresetFile turns it into a message.
    return documents == juce::File() ? juce::File() : makerProductFolder (documents);
   #else
    // The XDG base-directory rule: a relative $XDG_DATA_HOME is invalid and must be ignored.
    const auto xdgDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    // An unset variable reads as empty text, which is not absolute either, so it takes the same
    // path to the home folder's default.
    if (juce::File::isAbsolutePath (xdgDataHome))
        return makerProductFolder (juce::File (xdgDataHome));

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return home == juce::File() ? juce::File() : makerProductFolder (home.getChildFile (".local/share"));
   #endif
}

// Returns the trimmed name with the verdict, and callers must use that name: " Soft Pad " is
// accepted as "Soft Pad". An empty problem means the name is valid. The same rules filter the
// folder listing and the name in a restored project.
NameCheck checkPresetName (const juce::String& typed)
{
    const auto name = typed.trim();
    auto refuse = [&] (juce::String problem) { return NameCheck { name, std::move (problem) }; };

    if (name.isEmpty())
        return refuse ("Give the preset a name.");

    if (name.length() > maxNameLength)
        return refuse ("A preset name can have at most " + juce::String (maxNameLength) + " characters.");

    for (const auto c : name)
        if (c < 0x20 || c == 0x7f)
            return refuse ("A preset name cannot contain control characters.");

    // Separators matter most here: getChildFile would read "a/b" as a path into a subfolder.
    if (name.containsAnyOf ("/\\:*?\"<>|"))
        return refuse ("A preset name cannot contain any of / \\ : * ? \" < > |");

    // A leading dot hides a file on Linux and is how temporarySibling starts its names, so
    // refusing it keeps the two apart.
    if (name.startsWithChar ('.') || name.endsWithChar ('.'))
        return refuse ("A preset name cannot start or end with a dot.");

    if (isReservedOnWindows (name))
        return refuse ("\"" + name.upToFirstOccurrenceOf (".", false, false) + "\" is a name Windows keeps for devices.");

    return { name, {} };
}

juce::StringArray listPresetNames (const juce::File& folder)
{
    juce::StringArray names;

    // No folder yet simply means no presets, not an error.
    if (! folder.isDirectory())
        return names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, juce::String ("*") + fileExtension,
                                                            juce::File::findFiles))
    {
        const auto file = entry.getFile();

        // Where the file system tells case apart, "Pad" and "pad" can both exist; only the one the
        // iterator meets first is listed.
        if (isPresetFileName (file.getFileName()) && quillbourne::release::pathKind (file) == quillbourne::release::PathKind::regularFile)
            names.addIfNotAlreadyThere (nameOfFile (file), true);
    }

    names.sort (true);
    return names;
}

// Prefers the spelling on disk, so saving "pad" when "Pad" exists replaces that file instead of
// adding a second. Without a match the path returned may not exist, so callers check it.
juce::File presetFile (const juce::File& folder, const juce::String& name)
{
    for (const auto& existing : listPresetNames (folder))
        if (existing.equalsIgnoreCase (name))
            return folder.getChildFile (existing + fileExtension);

    return folder.getChildFile (name + fileExtension);
}

bool presetExists (const juce::File& folder, const juce::String& name)
{
    for (const auto& existing : listPresetNames (folder))
        if (existing.equalsIgnoreCase (name))
            return true;

    return false;
}

bool readPresetFile (const juce::File& file, juce::MemoryBlock& contents, juce::String& error)
{
    using namespace quillbourne::release;

    // Runs from the most specific cause to the most general, so the user reads the closest reason.
    // The size is tested before anything is loaded, and the same limit goes to readSmallFile. On
    // success the error text is left untouched.
    if (pathKind (file) == PathKind::absent)
        error = "The file " + file.getFileName().quoted() + " is not there any more.";
    else if (pathKind (file) != PathKind::regularFile)
        error = file.getFileName().quoted() + " is not a file Dune can read.";
    else if (file.getSize() > static_cast<juce::int64> (maxFileBytes))
        error = "The file is too large to be a Dune preset.";
    else if (! readSmallFile (file, maxFileBytes, contents))
        error = "The file " + file.getFileName().quoted() + " could not be read.";
    else
        return true;

    return false;
}

juce::String writePresetFile (const juce::File& folder, const juce::String& name, const juce::String& text)
{
    const auto check = checkPresetName (name);

    if (check.problem.isNotEmpty())
        return check.problem;

    if (folder == juce::File())
        return "Could not save: this system reports no folder for presets.";

    if (! folder.isDirectory() && ! folder.createDirectory())
        return unwritableFolderMessage (folder);

    const auto target = presetFile (folder, check.name);

    // On Linux, moving a file over another needs write access to the folder only, so a read-only
    // preset has to be detected here to be kept.
    if (target.exists() && ! target.hasWriteAccess())
        return "Could not save: " + target.getFileName().quoted() + " is read-only.";

    const auto bytes = text.toStdString();

    if (! quillbourne::release::replaceFileContents (target, temporarySibling (target), bytes.data(), bytes.size()))
        return "Could not save " + check.name.quoted() + ": the folder is read-only or the disk is full.";

    return {};
}

// Copies the contents to the new name before deleting the old file, so a failed write leaves the
// original in place. A different preset already called by the new name is replaced; presetExists
// can tell beforehand.
juce::String renamePresetFile (const juce::File& folder, const juce::String& from, const juce::String& to)
{
    const auto check = checkPresetName (to);

    if (check.problem.isNotEmpty())
        return check.problem;

    const auto source = presetFile (folder, from);
    juce::MemoryBlock contents;
    juce::String error;

    if (! readPresetFile (source, contents, error))
        return error;

    if (check.name.equalsIgnoreCase (from))
    {
        // Only the spelling changes: on Windows both names are one file, so writing the new
        // name and deleting the old would delete the preset. Two plain moves never replace.
        if (check.name == nameOfFile (source))
            return {};

        // Going through a third name keeps source and destination distinct in both moves even
        // where case is ignored: "pad" becomes the temporary name, then "Pad".
        const auto aside = temporarySibling (source);
        if (! source.moveFileTo (aside) || ! aside.moveFileTo (folder.getChildFile (check.name + fileExtension)))
            return "Could not rename " + from.quoted() + ": the folder is read-only.";

        return {};
    }

    const auto target = presetFile (folder, check.name);

    if (! quillbourne::release::replaceFileContents (target, temporarySibling (target), contents.getData(), contents.getSize()))
        return "Could not rename " + from.quoted() + ": the folder is read-only or the disk is full.";

    // The preset already exists under its new name at this point, so this message reports a
    // half-finished rename with both files present.
    if (! source.deleteFile())
        return "Saved as " + check.name.quoted() + ", but " + from.quoted() + " could not be removed.";

    return {};
}

juce::String deletePresetFile (const juce::File& folder, const juce::String& name)
{
    const auto file = presetFile (folder, name);

    // Needed because deleteFile also reports success for a file that does not exist.
    if (! file.existsAsFile())
        return "The preset " + name.quoted() + " is not there any more.";

    if (! file.deleteFile())
        return "Could not delete " + name.quoted() + ": the folder is read-only.";

    return {};
}
} // namespace dune::presets
