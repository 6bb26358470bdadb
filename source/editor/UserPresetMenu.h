#pragma once

#include "PresetBox.h"
#include "PresetDialog.h"

#include "plugin/DuneProcessor.h"

#include <memory>
#include <vector>

namespace dune
{
/** The preset box's contents and the user-preset actions: lists the ten factory presets, a
    separator and the user's presets; loads a chosen user preset; saves, renames, deletes and
    imports preset files and shows their folder; keeps the box's text in step with the
    processor's choice ("name *" once it is modified). Every outcome the user should know of is
    one line in a PresetDialog over the editor. Message thread only. */
class UserPresetMenu
{
public:
    /** Action ids in the box's popup; factory presets are 1 … 10, user presets from 1001. */
    enum ActionId
    {
        saveId = 2001,
        renameId,
        deleteId,
        importId,
        showFolderId
    };

    static constexpr int firstUserPresetId = 1001;

    /** `dialogParent` holds the dialogs, covering it whole. */
    UserPresetMenu (DuneProcessor&, PresetBox&, juce::Component& dialogParent);
    ~UserPresetMenu();

    /** Reads the folder again and refills the box; never creates the folder. */
    void fillBox();

    /** Shows the processor's choice in the box when it changed (called by the refresh tick). */
    void refresh (bool force = false);

    /** The box's change action for a user preset id; false for other ids. */
    bool choose (int itemId);

    void runAction (int actionId);
    void savePreset();
    void renamePreset();
    void deletePreset();
    void importPreset();
    void importFile (const juce::File& file);
    void showPresetFolder();

    const juce::StringArray& getUserPresetNames() const noexcept { return userNames; }
    /** The last one-line message shown (empty if none yet). */
    const juce::String& getLastMessage() const noexcept { return lastMessage; }
    /** The dialog on screen, or null. */
    PresetDialog* getDialog() const noexcept { return dialog.get(); }

private:
    using Answer = std::function<void (const juce::String& name)>;

    void addActions (juce::PopupMenu&) const;
    juce::String selectedUserPreset() const;
    juce::String shownName() const;
    void askForName (const juce::String& question, const juce::String& okText, const juce::String& initial, Answer);
    void confirm (const juce::String& question, const juce::String& okText, std::function<void()> onYes);
    void tell (const juce::String& message);
    void openDialog (std::unique_ptr<PresetDialog>, std::function<void (bool, const juce::String&)>);
    void closeDialog();
    void confirmReplacing (const juce::String& name, const juce::String& except, std::function<void()> then);
    void saveAs (const juce::String& name);
    void afterChange();

    DuneProcessor& processor;
    PresetBox& box;
    juce::Component& dialogParent;

    juce::StringArray userNames;
    std::unique_ptr<PresetDialog> dialog;
    std::vector<std::unique_ptr<PresetDialog>> retired;    // closed inside their own callbacks
    std::unique_ptr<juce::FileChooser> chooser;
    juce::String lastMessage;

    struct Shown
    {
        int changeCount = -1;
        int program = -1;
        juce::String userPreset;
        bool modified = false;
        int itemCount = -1;
    } shown;

    JUCE_DECLARE_NON_COPYABLE (UserPresetMenu)
};
} // namespace dune
