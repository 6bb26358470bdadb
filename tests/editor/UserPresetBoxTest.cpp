// The preset box with user presets, driven as a user drives it: real clicks on the box and on
// its popup's entries, names typed into the dialog, Return and Escape. Every case has HOME and
// XDG_DATA_HOME in a folder of its own.

#include "EditorTestSupport.h"
#include "HelpOverlayFixture.h"

#include "../plugin/PresetHome.h"

#include "editor/PresetDialog.h"
#include "plugin/UserPresetFolder.h"
#include "plugin/UserPresetValues.h"
#include "release/UrlLauncher.h"

namespace
{
using dune::test::ScopedPresetHome;
using helptest::findById;

/** A popup menu entry on screen, found by the text its accessibility handler reads out. */
juce::Component* findMenuEntry (juce::Component& root, const juce::String& text)
{
    if (auto* handler = root.getAccessibilityHandler())
        if (handler->getRole() == juce::AccessibilityRole::menuItem && handler->getTitle() == text)
            return &root;

    for (auto* child : root.getChildren())
        if (auto* found = findMenuEntry (*child, text))
            return found;

    return nullptr;
}

juce::Component* findMenuEntryOnDesktop (const juce::String& text)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
            if (auto* entry = findMenuEntry (*window, text))
                return entry;

    return nullptr;
}

const juce::String ellipsis = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));

struct UserPresetBoxTest : EditorFixture
{
    ScopedPresetHome home;
    juce::File folder;

    void SetUp() override
    {
        folder = dune::presets::userPresetFolder();
        prepare();
        processor.setUiScale (1.0f);
        openEditor();
        testsupport::showOnDesktop (*editor);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        testsupport::pumpMessages (50);
        EditorFixture::TearDown();
    }

    dune::PresetBox& box() { return widget<dune::PresetBox> (*editor, "presetBox"); }

    /** Clicks the box, then the popup entry with `text`. */
    void chooseFromBox (const juce::String& text)
    {
        testsupport::movePointerTo (*editor, { 5, 5 });
        testsupport::click (box());
        testsupport::pumpMessages (150);

        auto* entry = findMenuEntryOnDesktop (text);
        ASSERT_NE (entry, nullptr) << "no popup entry " << text;
        // JUCE's popup follows the system pointer on a timer rather than the events a test can
        // send to its window, so the entry is pressed the way a screen reader presses it.
        ASSERT_TRUE (entry->getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press));
        testsupport::pumpMessages (100);
    }

    dune::PresetDialog* dialog() { return dynamic_cast<dune::PresetDialog*> (findById (*editor, "presetDialog")); }

    void type (const juce::String& text)
    {
        for (auto c : text)
            testsupport::pressKey (*editor, juce::KeyPress (0, {}, c));
    }

    /** Replaces the dialog's name with `name` and presses Return. */
    void answerName (const juce::String& name)
    {
        ASSERT_NE (dialog(), nullptr);
        testsupport::pressKey (*editor, juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
        type (name);
        testsupport::pressKey (*editor, juce::KeyPress (juce::KeyPress::returnKey));
        testsupport::pumpMessages (30);
    }

    void clickDialogButton (const char* id)
    {
        auto* d = dialog();
        ASSERT_NE (d, nullptr);
        auto* button = findById (*d, id);
        ASSERT_NE (button, nullptr) << id;
        testsupport::click (*button);
        testsupport::pumpMessages (30);
    }

    juce::StringArray boxItems()
    {
        juce::StringArray items;
        for (int i = 0; i < box().getNumItems(); ++i)
            items.add (box().getItemText (i));
        return items;
    }
};
} // namespace

TEST_F (UserPresetBoxTest, SaveRenameDeleteAndAnotherInstancesFileAllShowInTheBox)
{
    ASSERT_FALSE (folder.exists()) << "opening the editor must not create the folder";
    EXPECT_EQ (box().getNumItems(), 10);

    // Save: the name is asked for, prefilled with the current preset's.
    setParam ("amount", 0.83f);
    setParam ("invert", 1.0f);
    chooseFromBox ("Save preset" + ellipsis);
    ASSERT_NE (dialog(), nullptr);
    EXPECT_EQ (dynamic_cast<juce::TextEditor*> (findById (*dialog(), "presetDialog.name"))->getText(), "Default");
    answerName ("Zebra Pump");
    editor->timerCallback();

    EXPECT_TRUE (folder.getChildFile ("Zebra Pump.dunepreset").existsAsFile());
    EXPECT_EQ (processor.getUserPresetName(), "Zebra Pump");
    EXPECT_EQ (box().getText(), "Zebra Pump");
    EXPECT_EQ (boxItems().size(), 11);

    // A file another instance saved shows the next time the box opens, sorted without case.
    ASSERT_EQ (dune::presets::writePresetFile (folder, "alpha", dune::makeUserPresetText (processor.parameterTree)), "");
    EXPECT_EQ (boxItems().size(), 11);
    testsupport::click (box());
    testsupport::pumpMessages (150);
    juce::PopupMenu::dismissAllActiveMenus();
    testsupport::pumpMessages (50);
    EXPECT_EQ (boxItems().joinIntoString ("|").fromFirstOccurrenceOf ("Creative Abuse|", false, false), "alpha|Zebra Pump");

    // Moving a parameter marks the preset modified; choosing it again brings its values back.
    setParam ("amount", 0.1f);
    editor->timerCallback();
    EXPECT_EQ (box().getText(), "Zebra Pump *");
    chooseFromBox ("Zebra Pump");
    editor->timerCallback();
    EXPECT_NEAR (rawParam ("amount"), 0.83f, 1e-5f);
    EXPECT_EQ (box().getText(), "Zebra Pump");

    // Rename it over "alpha": asked first, then the list has one preset left.
    chooseFromBox ("Rename \"Zebra Pump\"" + ellipsis);
    answerName ("ALPHA");
    ASSERT_NE (dialog(), nullptr) << "replacing needs a yes";
    EXPECT_TRUE (dialog()->getTitle().isNotEmpty());
    clickDialogButton ("presetDialog.ok");
    editor->timerCallback();
    EXPECT_EQ (dune::presets::listPresetNames (folder), juce::StringArray ({ "alpha" }));
    EXPECT_EQ (processor.getUserPresetName(), "alpha");
    EXPECT_EQ (box().getText(), "alpha");

    // Delete asks, Escape keeps it, the button removes it.
    chooseFromBox ("Delete \"alpha\"" + ellipsis);
    testsupport::pressKey (*editor, juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (dialog(), nullptr);
    EXPECT_EQ (dune::presets::listPresetNames (folder).size(), 1);
    chooseFromBox ("Delete \"alpha\"" + ellipsis);
    clickDialogButton ("presetDialog.ok");
    editor->timerCallback();
    EXPECT_TRUE (dune::presets::listPresetNames (folder).isEmpty());
    EXPECT_EQ (box().getNumItems(), 10);

    // Host programs stay the ten factory presets throughout.
    EXPECT_EQ (processor.getNumPrograms(), 10);
}

TEST_F (UserPresetBoxTest, BadNamesAndBrokenFilesAreOneLineMessagesThatChangeNothing)
{
    chooseFromBox ("Save preset" + ellipsis);
    answerName ("CON");
    ASSERT_NE (dialog(), nullptr);
    EXPECT_TRUE (editor->getUserPresetMenu().getLastMessage().contains ("Windows"));
    clickDialogButton ("presetDialog.ok");
    EXPECT_FALSE (folder.exists());

    // A broken file in the folder: chosen, it leaves every setting as it was.
    folder.createDirectory();
    folder.getChildFile ("Broken.dunepreset").replaceWithText ("<DunePreset stateVersion=\"1\"><PARAM id=\"amount\" value=\"1\"/>");
    setParam ("amount", 0.33f);
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    chooseFromBox ("Broken");
    editor->timerCallback();

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (after, before);
    EXPECT_TRUE (editor->getUserPresetMenu().getLastMessage().contains ("cut short"))
        << editor->getUserPresetMenu().getLastMessage();
    EXPECT_FALSE (editor->getUserPresetMenu().getLastMessage().containsChar ('\n'));
    EXPECT_EQ (box().getText(), "Default *");
    testsupport::pressKey (*editor, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (dialog(), nullptr);
}

TEST_F (UserPresetBoxTest, ShowFolderGoesThroughTheUrlLauncherAndImportCopiesOnlyUsableFiles)
{
    juce::Array<juce::URL> opened;
    quillbourne::release::ScopedUrlLauncher launcher ([&] (const juce::URL& url) { opened.add (url); return true; });

    chooseFromBox ("Show preset folder");
    EXPECT_TRUE (opened.isEmpty()) << "no folder yet";
    EXPECT_TRUE (editor->getUserPresetMenu().getLastMessage().contains ("first save"));
    clickDialogButton ("presetDialog.ok");

    const auto elsewhere = home.folder.getChildFile ("From a friend.dunepreset");
    elsewhere.replaceWithText (dune::makeUserPresetText (processor.parameterTree));
    const auto junk = home.folder.getChildFile ("Junk.dunepreset");
    junk.replaceWithText ("not a preset");

    editor->getUserPresetMenu().importFile (junk);
    EXPECT_TRUE (editor->getUserPresetMenu().getLastMessage().startsWith ("Could not import"));
    clickDialogButton ("presetDialog.ok");
    EXPECT_FALSE (folder.exists());

    editor->getUserPresetMenu().importFile (elsewhere);
    clickDialogButton ("presetDialog.ok");
    EXPECT_EQ (dune::presets::listPresetNames (folder), juce::StringArray ({ "From a friend" }));
    EXPECT_TRUE (elsewhere.existsAsFile()) << "import copies";

    chooseFromBox ("Show preset folder");
    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0].getLocalFile(), folder);
}
