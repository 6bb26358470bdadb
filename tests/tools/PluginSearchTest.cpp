// Where a plain `dune-render` finds Dune: the user's VST3 folder first, then the system's,
// so the copy the Debian package puts in /usr/lib/vst3 is found when the user has none.

#include "PluginLoader.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct SearchCase
{
    std::vector<int> foldersHoldingDune; // indices into the three searched folders
    int expectedFolder;                  // the folder whose Dune is chosen
};

class PluginSearch : public ::testing::TestWithParam<SearchCase>
{
protected:
    juce::TemporaryFile rootName;
    juce::File root;
    juce::Array<juce::File> folders;

    void SetUp() override
    {
        root = rootName.getFile();
        for (const auto* name : { "home-vst3", "usr-local-lib-vst3", "usr-lib-vst3" })
        {
            folders.add (root.getChildFile (name));
            ASSERT_TRUE (folders.getLast().createDirectory());
        }
    }

    void TearDown() override { root.deleteRecursively(); }

    void installDuneIn (const juce::File& folder)
    {
        const auto dune = dune::render::duneIn (folder);
       #if JUCE_WINDOWS
        ASSERT_TRUE (dune.create());
       #else
        ASSERT_TRUE (dune.getChildFile ("Contents").createDirectory());
       #endif
    }
};
} // namespace

TEST_P (PluginSearch, takesTheFirstFolderThatHoldsDune)
{
    for (const auto index : GetParam().foldersHoldingDune)
        installDuneIn (folders[index]);

    const auto chosen = dune::render::firstInstalledDune (folders);

    EXPECT_EQ (chosen, dune::render::duneIn (folders[GetParam().expectedFolder]));
    EXPECT_EQ (chosen.exists(), ! GetParam().foldersHoldingDune.empty());
}

INSTANTIATE_TEST_SUITE_P (Table, PluginSearch, ::testing::Values (
    SearchCase { { 0, 1, 2 }, 0 },  // the user's own copy wins
    SearchCase { { 1, 2 }, 1 },     // then the administrator's
    SearchCase { { 2 }, 2 },        // then the distribution package's
    SearchCase { { 0, 2 }, 0 },
    SearchCase { {}, 0 }));         // none: the error names where a user would install it

TEST (PluginSearchFolders, userFolderThenSystemFolders)
{
    const auto folders = dune::render::vst3SearchFolders();
   #if JUCE_WINDOWS
    ASSERT_EQ (folders.size(), 1);
    EXPECT_TRUE (folders[0].getFullPathName().endsWithIgnoreCase ("\\Common Files\\VST3")) << folders[0].getFullPathName();
    EXPECT_TRUE (dune::render::duneIn (folders[0]).getFullPathName().endsWith ("\\Dune.vst3\\Contents\\x86_64-win\\Dune.vst3"));
   #else
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const juce::Array<juce::File> expected { home.getChildFile (".vst3"), juce::File ("/usr/local/lib/vst3"), juce::File ("/usr/lib/vst3") };
    EXPECT_EQ (folders, expected);
    EXPECT_EQ (dune::render::duneIn (folders[2]), juce::File ("/usr/lib/vst3/Dune.vst3"));
   #endif
}
