/*
 * Runs the preset box: it lists factory programs and user preset files, loads a chosen file, and
 * carries out save, rename, delete and import. The box calls in through three callbacks set by the
 * constructor, and questions go through one dialog at a time. Nothing blocks while a question is
 * open: the next step is a lambda that runs after the dialog closes. Successful changes to the
 * folder call afterChange, which lists it again. refresh has to be called regularly without force,
 * since that is where closed dialogs are destroyed.
 */
#include "UserPresetMenu.h"

#include "plugin/UserPresetFolder.h"
#include "plugin/UserPresetValues.h"
#include "release/UrlLauncher.h"

namespace dune
{
UserPresetMenu::UserPresetMenu (DuneProcessor& p, PresetBox& b, juce::Component& parent)
    : processor (p), box (b), dialogParent (parent)
{
    // Files saved by another instance show up the next time the box opens.
    box.onPopupOpening = [this] { fillBox(); };
    box.addActions = [this] (juce::PopupMenu& menu) { addActions (menu); };
    box.onAction = [this] (int id) { runAction (id); };
}

UserPresetMenu::~UserPresetMenu()
{
    // An open question is dropped without an answer; its onClose is not called.
    closeDialog();
}

void UserPresetMenu::fillBox()
{
    userNames = presets::listPresetNames (presets::userPresetFolder());

    box.clear (juce::dontSendNotification);

    // Item ids are the program index + 1, because 0 means no selection in a ComboBox. An unnamed
    // program is left out but its number stays reserved, so ids still map to programs.
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        if (const auto name = processor.getProgramName (i); name.isNotEmpty())
            box.addItem (name, i + 1);

    if (! userNames.isEmpty())
    {
        box.addSeparator();

        for (int i = 0; i < userNames.size(); ++i)
            box.addItem (userNames[i], firstUserPresetId + i);
    }

    // Forced, because clear dropped the selection even where nothing that refresh compares has
    // changed.
    refresh (true);
}

void UserPresetMenu::refresh (bool force)
{
    // Only the tick (force false) runs outside every dialog callback.
    if (! force)
        retired.clear();

    Shown now;
    now.changeCount = processor.getPresetChangeCount();
    now.program = processor.getCurrentProgram();
    now.userPreset = processor.getUserPresetName();
    now.modified = processor.isPresetModified();
    now.itemCount = box.getNumItems();

    if (! force && now.changeCount == shown.changeCount && now.program == shown.program
        && now.userPreset == shown.userPreset && now.modified == shown.modified && now.itemCount == shown.itemCount)
        return;

    shown = now;

    const auto userIndex = userNames.indexOf (now.userPreset);
    // Factory program 2 gives id 3, the user preset in row 1 gives firstUserPresetId + 1, and a
    // loaded name that is not in the list gives 0, which is shown as plain text below.
    const int id = now.userPreset.isEmpty() ? now.program + 1 : (userIndex >= 0 ? firstUserPresetId + userIndex : 0);

    if (! now.modified && id > 0)
        box.setSelectedId (id, juce::dontSendNotification);
    else
        box.setText (shownName() + (now.modified ? " *" : ""), juce::dontSendNotification);
}

juce::String UserPresetMenu::shownName() const
{
    const auto user = processor.getUserPresetName();
    return user.isNotEmpty() ? user : processor.getProgramName (processor.getCurrentProgram());
}

// Unlike shownName, this is empty when the loaded preset is not in the list, so rename and delete
// are offered only for a listed file.
juce::String UserPresetMenu::selectedUserPreset() const
{
    const auto user = processor.getUserPresetName();
    return userNames.contains (user) ? user : juce::String();
}

// True means the id belongs to the user presets and is dealt with, even if loading failed; false
// leaves a factory item to the caller. The file is read and parsed before the processor is
// touched, so a failure there changes no settings.
bool UserPresetMenu::choose (int itemId)
{
    const auto index = itemId - firstUserPresetId;

    if (index < 0)
        return false;

    if (index >= userNames.size())
        return true;

    const auto name = userNames[index];
    juce::MemoryBlock contents;
    juce::String error;

    if (presets::readPresetFile (presets::presetFile (presets::userPresetFolder(), name), contents, error))
    {
        const auto read = readUserPresetText (contents.getData(), contents.getSize());

        if (read.preset.has_value())
        {
            processor.selectUserPresetFromEditor (name, resolveUserPresetValues (*read.preset, processor.parameterTree));
            refresh (true);

            if (const auto warning = read.preset->warning(); warning.isNotEmpty())
                tell ("Loaded " + name.quoted() + ". " + warning);

            return true;
        }

        error = read.error;
    }

    // Nothing changed: the box goes back to what is loaded.
    refresh (true);
    tell ("Could not load " + name.quoted() + ": " + error);
    return true;
}

void UserPresetMenu::addActions (juce::PopupMenu& menu) const
{
    const auto selected = selectedUserPreset();
    const auto ellipsis = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

    menu.addItem (saveId, "Save preset" + ellipsis);
    menu.addItem (renameId, selected.isEmpty() ? "Rename" + ellipsis : "Rename " + selected.quoted() + ellipsis, selected.isNotEmpty());
    menu.addItem (deleteId, selected.isEmpty() ? "Delete" + ellipsis : "Delete " + selected.quoted() + ellipsis, selected.isNotEmpty());
    menu.addItem (importId, "Import preset" + ellipsis);
    menu.addItem (showFolderId, "Show preset folder");
}

void UserPresetMenu::runAction (int actionId)
{
    switch (actionId)
    {
        case saveId:        savePreset(); break;
        case renameId:      renamePreset(); break;
        case deleteId:      deletePreset(); break;
        case importId:      importPreset(); break;
        case showFolderId:  showPresetFolder(); break;
        default:            break;
    }
}

void UserPresetMenu::savePreset()
{
    // Each step runs only if the one before it was accepted: a valid name, then the go-ahead to
    // replace an existing file, then saveAs.
    askForName ("Save the current settings as a preset named:", "Save", shownName(),
                [this] (const juce::String& name) { confirmReplacing (name, {}, [this, name] { saveAs (name); }); });
}

void UserPresetMenu::saveAs (const juce::String& name)
{
    const auto folder = presets::userPresetFolder();

    if (const auto error = presets::writePresetFile (folder, name, makeUserPresetText (processor.parameterTree)); error.isNotEmpty())
        return tell (error);

    // The name as the file has it: replacing "kick" keeps the existing "Kick".
    const auto file = presets::presetFile (folder, name);
    // The processor learns the name first, so that the refresh inside afterChange already shows
    // it.
    processor.userPresetSaved (file.getFileNameWithoutExtension());
    afterChange();
}

void UserPresetMenu::renamePreset()
{
    const auto from = selectedUserPreset();

    if (from.isEmpty())
        return;

    // `from` is captured by value, so the rename stays with the preset that was asked about even
    // if another is loaded meanwhile. Changing only the case, "kick" to "Kick", counts as a new
    // name here and is let through by `except` without a second question.
    askForName ("Rename the preset " + from.quoted() + " to:", "Rename", from, [this, from] (const juce::String& to) {
        if (to == from)
            return;

        confirmReplacing (to, from, [this, from, to] {
            if (const auto error = presets::renamePresetFile (presets::userPresetFolder(), from, to); error.isNotEmpty())
                return tell (error);

            processor.userPresetRenamed (presets::presetFile (presets::userPresetFolder(), to).getFileNameWithoutExtension());
            afterChange();
        });
    });
}

void UserPresetMenu::deletePreset()
{
    const auto name = selectedUserPreset();

    if (name.isEmpty())
        return;

    confirm ("Delete the preset " + name.quoted() + "? Its file is removed for good.", "Delete", [this, name] {
        if (const auto error = presets::deletePresetFile (presets::userPresetFolder(), name); error.isNotEmpty())
            return tell (error);

        // The settings stay as they are; the box keeps their name until another preset is chosen.
        afterChange();
    });
}

void UserPresetMenu::importPreset()
{
    // Held as a member because launchAsync returns at once and the chooser has to live until its
    // callback.
    chooser = std::make_unique<juce::FileChooser> ("Import a Dune preset",
                                                   juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                   juce::String ("*") + presets::fileExtension);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this] (const juce::FileChooser& fc) {
                              if (fc.getResult() != juce::File())
                                  importFile (fc.getResult());
                          });
}

void UserPresetMenu::importFile (const juce::File& file)
{
    juce::MemoryBlock contents;
    juce::String error;

    // Only a file this Dune can use is copied: a broken preset in the folder would only fail later.
    if (presets::readPresetFile (file, contents, error))
    {
        const auto read = readUserPresetText (contents.getData(), contents.getSize());
        error = read.error;
    }

    // One `error` carries either failure, a file that cannot be read or text that cannot be used,
    // so this single test stops both.
    if (error.isNotEmpty())
        return tell ("Could not import " + file.getFileName().quoted() + ": " + error);

    // The preset takes its name from the file name, which therefore has to pass the same check as
    // a typed one.
    const auto check = presets::checkPresetName (file.getFileNameWithoutExtension());

    if (check.problem.isNotEmpty())
        return tell ("Could not import " + file.getFileName().quoted() + ": " + check.problem);

    // The lambda needs its own copy of the text, because the write may come after the user
    // answers, when `contents` is gone.
    const auto text = contents.toString();
    confirmReplacing (check.name, {}, [this, name = check.name, text] {
        if (const auto writeError = presets::writePresetFile (presets::userPresetFolder(), name, text); writeError.isNotEmpty())
            return tell (writeError);

        afterChange();
        tell ("Imported " + name.quoted() + ": choose it in the preset box.");
    });
}

void UserPresetMenu::showPresetFolder()
{
    const auto folder = presets::userPresetFolder();

    if (! folder.isDirectory())
        return tell ("No presets saved yet: the folder " + folder.getFullPathName().quoted() + " is made by the first save.");

    if (! quillbourne::release::launchUrl (juce::URL (folder)))
        tell ("Could not open the preset folder " + folder.getFullPathName().quoted() + ".");
}

// Runs `then` at once when the name is free, or after the user agrees to replace. `except` is the
// preset being renamed, which may collide with itself; save and import have no such preset and
// pass it empty.
void UserPresetMenu::confirmReplacing (const juce::String& name, const juce::String& except, std::function<void()> then)
{
    const auto folder = presets::userPresetFolder();

    if (presets::presetExists (folder, name) && ! name.equalsIgnoreCase (except))
        confirm ("A preset named " + presets::presetFile (folder, name).getFileNameWithoutExtension().quoted()
                     + " exists. Replace it?", "Replace", std::move (then));
    else
        then();
}

void UserPresetMenu::afterChange()
{
    fillBox();
}

// A name that fails the check gets a message in place of the question, which is not opened again;
// `answer` sees only the checked form of the name.
void UserPresetMenu::askForName (const juce::String& question, const juce::String& okText, const juce::String& initial, Answer answer)
{
    openDialog (std::make_unique<PresetDialog> (question, okText, "Cancel", true, initial),
                [this, answer] (bool ok, const juce::String& typed) {
                    if (! ok)
                        return;

                    const auto check = presets::checkPresetName (typed);

                    if (check.problem.isNotEmpty())
                        tell (check.problem);
                    else
                        answer (check.name);
                });
}

void UserPresetMenu::confirm (const juce::String& question, const juce::String& okText, std::function<void()> onYes)
{
    openDialog (std::make_unique<PresetDialog> (question, okText, "Cancel", false, juce::String()),
                [onYes] (bool ok, const juce::String&) {
                    if (ok)
                        onYes();
                });
}

// A message replaces whatever dialog is open and has no follow-up step.
void UserPresetMenu::tell (const juce::String& message)
{
    lastMessage = message;
    openDialog (std::make_unique<PresetDialog> (message, "OK", juce::String(), false, juce::String()), nullptr);
}

void UserPresetMenu::openDialog (std::unique_ptr<PresetDialog> next, std::function<void (bool, const juce::String&)> then)
{
    closeDialog();
    dialog = std::move (next);

    // The raw pointer lets the callback tell whether its own dialog is still the current one.
    auto* shownDialog = dialog.get();
    shownDialog->onClose = [this, shownDialog, then] (bool ok, const juce::String& name) {
        // The dialog answered from inside its own button or key handler: it is taken off the
        // screen now and destroyed on the next refresh, never while still on the call stack.
        if (dialog.get() == shownDialog)
            closeDialog();

        // Comes after closing, since `then` may open the next dialog, and closing afterwards would
        // take that one away.
        if (then != nullptr)
            then (ok, name);
    };

    dialog->setBounds (dialogParent.getLocalBounds());
    dialogParent.addAndMakeVisible (*dialog);
    dialog->toFront (false);
    dialog->takeFocus();
}

// Moves the dialog to `retired` instead of deleting it, because the running button handler and the
// onClose lambda belong to it. `dialog` is null afterwards, so a second call does nothing.
void UserPresetMenu::closeDialog()
{
    if (dialog == nullptr)
        return;

    dialogParent.removeChildComponent (dialog.get());
    retired.push_back (std::move (dialog));
}
} // namespace dune
