// The preset folder: where it is, which names are allowed, and saving, renaming and deleting
// files so that nothing saved is ever lost or mixed.

#include "PresetHome.h"

#include "plugin/UserPresetFolder.h"
#include "plugin/UserPresetFormat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif

namespace dune::test
{
namespace
{
    /** The whole file as it was when it was opened. JUCE's loadFileAsString takes the length
        from the path, not from the file it opened, so while another writer renames a longer file
        into place it reads a cut-off copy of the old one: a test reader must read to the end. */
    juce::String textOf (const juce::File& file)
    {
        std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
        const std::string text { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }

    juce::StringArray leftovers (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
            names.add (entry.getFile().getFileName());
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.removeDuplicates (false);
        names.sort (true);
        return names;
    }

    bool runningAsRoot()
    {
       #if JUCE_WINDOWS
        return false;
       #else
        return ::geteuid() == 0;
       #endif
    }
} // namespace

using UserPresetFolder = ::testing::Test;

TEST_F (UserPresetFolder, LivesUnderTheDataHomeAndIsMadeOnlyByTheFirstSave)
{
    ScopedPresetHome home;

   #if JUCE_WINDOWS
    const auto expected = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Quillbourne/Dune/Presets");
    EXPECT_EQ (presets::userPresetFolder(), expected);
   #else
    EXPECT_EQ (presets::userPresetFolder(), home.folder.getChildFile ("data/Quillbourne/Dune/Presets"));

    // The XDG rule: unset or relative means ~/.local/share.
    ::unsetenv ("XDG_DATA_HOME");
    EXPECT_EQ (presets::userPresetFolder(), home.folder.getChildFile (".local/share/Quillbourne/Dune/Presets"));
    ::setenv ("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ (presets::userPresetFolder(), home.folder.getChildFile (".local/share/Quillbourne/Dune/Presets"));
    ::setenv ("XDG_DATA_HOME", home.folder.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
   #endif

    const auto folder = presets::userPresetFolder();

   #if JUCE_WINDOWS
    // Documents is the (Wine prefix's) real one: only a folder this test made is removed again.
    if (folder.exists())
        return;

    struct RemoveAfterwards
    {
        juce::File folder;
        ~RemoveAfterwards() { folder.getParentDirectory().getParentDirectory().deleteRecursively(); }
    } removeAfterwards { folder };
   #endif

    EXPECT_TRUE (presets::listPresetNames (folder).isEmpty());
    EXPECT_FALSE (presets::presetFile (folder, "Kick").existsAsFile());
    EXPECT_FALSE (folder.exists()) << "listing or looking up must not create the folder";

    EXPECT_EQ (presets::writePresetFile (folder, "Kick", "<DunePreset/>"), "");
    EXPECT_TRUE (folder.getChildFile ("Kick.dunepreset").existsAsFile());
}

TEST_F (UserPresetFolder, NamesAreCheckedForEverySystemAPresetMayTravelTo)
{
    const struct
    {
        juce::String typed;
        const char* accepted;   // the name used; null: refused
        const char* reason;     // a word the refusal contains
    } cases[] = {
        { "Big Room Pump", "Big Room Pump", "" },
        { "  padded  ", "padded", "" },
        { juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x80\x94 nuit")), "Caf\xc3\xa9 \xe2\x80\x94 nuit", "" },
        { "v1.2 mix", "v1.2 mix", "" },
        { "Console", "Console", "" },
        { "", nullptr, "name" },
        { "    ", nullptr, "name" },
        { "a/b", nullptr, "/" },
        { "a\\b", nullptr, "\\" },
        { "a:b", nullptr, ":" },
        { "a*b", nullptr, "*" },
        { "why?", nullptr, "?" },
        { "\"quoted\"", nullptr, "\"" },
        { "<tag>", nullptr, "<" },
        { "a|b", nullptr, "|" },
        { "tab\there", nullptr, "control" },
        { juce::String ("bell") + juce::String::charToString (7), nullptr, "control" },
        { ".hidden", nullptr, "dot" },
        { "ends.", nullptr, "dot" },
        { "CON", nullptr, "Windows" },
        { "nul", nullptr, "Windows" },
        { "Com1", nullptr, "Windows" },
        { "LPT9.txt", nullptr, "Windows" },
        { "aux .mix", nullptr, "Windows" },
        { juce::String::repeatedString ("x", presets::maxNameLength), "", "" },
        { juce::String::repeatedString ("x", presets::maxNameLength + 1), nullptr, "64" },
    };

    for (const auto& c : cases)
    {
        const auto check = presets::checkPresetName (c.typed);

        if (c.accepted == nullptr)
        {
            EXPECT_TRUE (check.problem.contains (c.reason)) << c.typed << ": " << check.problem;
            EXPECT_FALSE (check.problem.containsChar ('\n'));
        }
        else
        {
            EXPECT_EQ (check.problem, "") << c.typed;
            EXPECT_EQ (check.name, *c.accepted != 0 ? juce::String (juce::CharPointer_UTF8 (c.accepted)) : c.typed) << c.typed;
        }
    }
}

TEST_F (UserPresetFolder, SaveRenameAndDeleteKeepTheListRightAndLeaveNoTemporaryFiles)
{
    ScopedPresetHome home;
    const auto folder = home.folder.getChildFile ("presets");

    ASSERT_EQ (presets::writePresetFile (folder, "bravo", "B1"), "");
    ASSERT_EQ (presets::writePresetFile (folder, "Alpha", "A1"), "");
    ASSERT_EQ (presets::writePresetFile (folder, "charlie", "C1"), "");
    EXPECT_EQ (presets::listPresetNames (folder), juce::StringArray ({ "Alpha", "bravo", "charlie" }));

    // Replacing: the same name in other case is the same preset (as it is on Windows).
    ASSERT_EQ (presets::writePresetFile (folder, "BRAVO", "B2"), "");
    EXPECT_EQ (presets::listPresetNames (folder), juce::StringArray ({ "Alpha", "bravo", "charlie" }));
    EXPECT_EQ (textOf (presets::presetFile (folder, "Bravo")), "B2");

    // Rename over an existing preset replaces it; a rename that only changes case keeps the file.
    ASSERT_EQ (presets::renamePresetFile (folder, "Alpha", "charlie"), "");
    EXPECT_EQ (presets::listPresetNames (folder), juce::StringArray ({ "bravo", "charlie" }));
    EXPECT_EQ (textOf (presets::presetFile (folder, "charlie")), "A1");

    ASSERT_EQ (presets::renamePresetFile (folder, "bravo", "Bravo"), "");
    EXPECT_EQ (presets::listPresetNames (folder), juce::StringArray ({ "Bravo", "charlie" }));
    EXPECT_EQ (textOf (presets::presetFile (folder, "Bravo")), "B2");

    EXPECT_TRUE (presets::renamePresetFile (folder, "Bravo", "CON").contains ("Windows"));
    EXPECT_TRUE (presets::renamePresetFile (folder, "gone", "new").contains ("not there"));

    ASSERT_EQ (presets::deletePresetFile (folder, "CHARLIE"), "");
    EXPECT_EQ (presets::listPresetNames (folder), juce::StringArray ({ "Bravo" }));
    EXPECT_TRUE (presets::deletePresetFile (folder, "charlie").contains ("not there"));

    EXPECT_EQ (leftovers (folder), juce::StringArray ({ "Bravo.dunepreset" }));
}

TEST_F (UserPresetFolder, OnlyPresetFilesWithValidNamesAreListed)
{
    ScopedPresetHome home;
    const auto folder = home.folder.getChildFile ("presets");
    folder.createDirectory();

    folder.getChildFile ("Good.dunepreset").replaceWithText ("x");
    folder.getChildFile ("upper.DUNEPRESET").replaceWithText ("x");
    folder.getChildFile (".Good.1234.tmp").replaceWithText ("x");
    folder.getChildFile (".hidden.dunepreset").replaceWithText ("x");
    folder.getChildFile ("CON.dunepreset").replaceWithText ("x");
    folder.getChildFile ("notes.txt").replaceWithText ("x");
    folder.getChildFile ("Folder.dunepreset").createDirectory();

    EXPECT_EQ (presets::listPresetNames (folder), juce::StringArray ({ "Good", "upper" }));
}

TEST_F (UserPresetFolder, UnwritableFolderOrFileIsAMessageAndLosesNothing)
{
    ScopedPresetHome home;
    const auto folder = home.folder.getChildFile ("presets");
    ASSERT_EQ (presets::writePresetFile (folder, "Keep", "old"), "");

    // A folder that cannot be made (its parent is a file) is a message.
    home.folder.getChildFile ("blocked").replaceWithText ("a file");
    EXPECT_TRUE (presets::writePresetFile (home.folder.getChildFile ("blocked/presets"), "Kick", "x").startsWith ("Could not save"));

    // A read-only folder: Windows' read-only attribute does not stop writes into a folder, and
    // permissions do not bind root.
   #if JUCE_WINDOWS
    GTEST_SKIP() << "no read-only folders on Windows";
   #endif
    if (runningAsRoot())
        GTEST_SKIP() << "file permissions do not bind root";

    folder.setReadOnly (true, false);
    EXPECT_TRUE (presets::writePresetFile (folder, "Keep", "new").startsWith ("Could not save"));
    EXPECT_TRUE (presets::writePresetFile (folder, "Other", "new").startsWith ("Could not save"));
    EXPECT_FALSE (presets::renamePresetFile (folder, "Keep", "Moved").isEmpty());
    EXPECT_FALSE (presets::deletePresetFile (folder, "Keep").isEmpty());
    folder.setReadOnly (false, false);

    EXPECT_EQ (presets::listPresetNames (folder), juce::StringArray ({ "Keep" }));
    EXPECT_EQ (textOf (folder.getChildFile ("Keep.dunepreset")), "old");

}

TEST_F (UserPresetFolder, TwoWritersSavingOneNameAtOnceLeaveOneWholeFile)
{
    ScopedPresetHome home;
    const auto folder = home.folder.getChildFile ("presets");
    const auto first = juce::String::repeatedString ("A", 20000);
    const auto second = juce::String::repeatedString ("B", 30000);
    ASSERT_EQ (presets::writePresetFile (folder, "Race", first), "");

    std::atomic<int> failures { 0 };
    std::atomic<bool> mixed { false };
    auto writer = [&] (const juce::String& text) {
        for (int i = 0; i < 100; ++i)
            if (presets::writePresetFile (folder, "Race", text).isNotEmpty())
                ++failures;
    };
    auto reader = [&] {
        for (int i = 0; i < 300; ++i)
        {
            // On Windows the file cannot be opened at the moment it is replaced: that read is
            // skipped, since only a file that can be read can be mixed.
            std::ifstream in (folder.getChildFile ("Race.dunepreset").getFullPathName().toStdString(), std::ios::binary);
            if (! in.is_open())
                continue;

            const std::string text { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
            const auto now = juce::String::fromUTF8 (text.data(), (int) text.size());
            if (now != first && now != second)
                mixed = true;
        }
    };

    std::thread a (writer, first), b (writer, second), c (reader);
    a.join();
    b.join();
    c.join();

    // On Windows a replace can fail while the reader has the file open: a message then, and
    // still never a mixed file.
   #if ! JUCE_WINDOWS
    EXPECT_EQ (failures.load(), 0);
   #endif
    EXPECT_FALSE (mixed.load());
    const auto last = textOf (folder.getChildFile ("Race.dunepreset"));
    EXPECT_TRUE (last == first || last == second);
    EXPECT_EQ (leftovers (folder), juce::StringArray ({ "Race.dunepreset" }));
}

TEST_F (UserPresetFolder, ReadingRefusesWhatIsNotAPresetFile)
{
    ScopedPresetHome home;
    const auto folder = home.folder.getChildFile ("presets");
    folder.createDirectory();

    const auto big = folder.getChildFile ("Big.dunepreset");
    big.replaceWithText (juce::String::repeatedString (" ", static_cast<int> (presets::maxFileBytes) + 1));
    const auto dir = folder.getChildFile ("Dir.dunepreset");
    dir.createDirectory();

    const struct
    {
        juce::File file;
        const char* reason;
    } cases[] = {
        { folder.getChildFile ("Missing.dunepreset"), "not there" },
        { big, "too large" },
        { dir, "not a file" },
    };

    for (const auto& c : cases)
    {
        juce::MemoryBlock contents;
        juce::String error;
        EXPECT_FALSE (presets::readPresetFile (c.file, contents, error)) << c.file.getFileName();
        EXPECT_TRUE (error.contains (c.reason)) << error;
    }
}
} // namespace dune::test
