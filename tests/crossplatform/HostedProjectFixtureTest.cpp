// One project, both systems: a DAW project saved with Dune on Linux must open with the same
// settings and sound on Windows, and the reverse. fixtures/ holds a project saved through the
// VST3 host by each build (see fixtures/README.md); this suite runs in the Linux build and, under
// Wine, in the Windows build, so each module restores both.

#include "support/HostedDune.h"
#include "HostedParameters.h"
#include "ProjectFixture.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string_view>

using namespace dune::host_test;
namespace fixture = dune::project_fixture;

namespace
{
juce::File fixtureFolder()
{
    return juce::File (DUNE_PROJECT_FIXTURES);
}

juce::MemoryBlock readFixture (const char* name)
{
    juce::MemoryBlock data;
    const auto file = fixtureFolder().getChildFile (name);

    if (! file.loadFileAsData (data))
        ADD_FAILURE() << "cannot read " << file.getFullPathName();

    return data;
}

juce::MemoryBlock saveProject (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock data;
    plugin.getStateInformation (data);
    return data;
}

/** One short block, so that host-side parameter and program changes reach the processor. */
void deliverChanges (juce::AudioPluginInstance& plugin)
{
    plugin.prepareToPlay (fixture::sampleRate, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
    plugin.releaseResources();
}

std::vector<std::pair<double, double>> renderGainProfile (juce::AudioPluginInstance& plugin)
{
    const auto input = dune::render::makeTestSignal (fixture::sampleRate, fixture::bpm, fixture::bars);
    auto result = dune::render::renderThrough (plugin, input, fixture::renderSettings());
    EXPECT_TRUE (result.error.isEmpty()) << result.error;
    return windowedGainDb (input, result.output, fixture::sampleRate);
}

std::vector<std::pair<double, double>> readGainProfile (const char* name)
{
    std::vector<std::pair<double, double>> profile;
    juce::StringArray lines;
    lines.addLines (fixtureFolder().getChildFile (name).loadFileAsString());

    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");

        if (fields.size() == 2)
            profile.emplace_back (fields[0].getDoubleValue(), fields[1].getDoubleValue());
    }

    return profile;
}

class SavedProject : public ::testing::TestWithParam<const char*> {};
} // namespace

TEST_P (SavedProject, opensWithEveryParameterAndSettingItWasSavedWith)
{
    const auto project = readFixture (GetParam());
    const auto savedState = processorStateIn (project);
    ASSERT_NE (savedState, nullptr) << "the fixture holds a processor state";

    auto restored = loadBuiltDune (fixture::sampleRate, 512);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (project.getData(), static_cast<int> (project.getSize()));

    // What the restored instance saves again is what it now holds.
    const auto resaved = processorStateIn (saveProject (*restored));
    ASSERT_NE (resaved, nullptr);

    for (const auto& [id, value] : fixture::savedValues())
    {
        EXPECT_NEAR (savedValue (*savedState, id), value, 1.0e-4) << id << " in the fixture";
        EXPECT_NEAR (savedValue (*resaved, id), value, 1.0e-4) << id << " after opening it";
    }

    for (const auto* attribute : { "selectedPreset", "uiScale", "grResponseMs", "outResponseMs" })
    {
        ASSERT_TRUE (savedState->hasAttribute (attribute)) << attribute;
        EXPECT_EQ (resaved->getStringAttribute (attribute), savedState->getStringAttribute (attribute)) << attribute;
    }

    // Saved by Dune 1.0 (format 1); saved again in today's format.
    EXPECT_EQ (savedState->getStringAttribute ("stateVersion"), "1");
    EXPECT_EQ (resaved->getStringAttribute ("stateVersion"), "2");
}

TEST_P (SavedProject, setsWhatDune10DidNotHaveToItsDefault)
{
    const auto project = readFixture (GetParam());
    auto restored = loadBuiltDune (fixture::sampleRate, 512);
    ASSERT_NE (restored, nullptr);

    auto* feel = hostedParameter (*restored, "feel");
    ASSERT_NE (feel, nullptr);
    feel->setValueNotifyingHost (normalisedFor (*restored, "feel", "Dotted"));
    deliverParameterChanges (*restored, fixture::sampleRate);
    ASSERT_EQ (feel->getCurrentValueAsText(), "Dotted");

    restored->setStateInformation (project.getData(), static_cast<int> (project.getSize()));

    EXPECT_EQ (feel->getCurrentValueAsText(), "Straight");
    EXPECT_EQ (savedValue (*processorStateIn (savedProject (*restored)), "feel"), 0.0);
}

TEST_P (SavedProject, soundsAsOnLinux)
{
    const auto project = readFixture (GetParam());
    auto restored = loadBuiltDune (fixture::sampleRate, fixture::renderSettings().blockSize);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (project.getData(), static_cast<int> (project.getSize()));

    const auto profile = renderGainProfile (*restored);
    const auto reference = readGainProfile (fixture::referenceGainProfile);
    ASSERT_GT (reference.size(), 300u) << "the reference covers two bars in 5 ms windows";
    ASSERT_EQ (profile.size(), reference.size());

    auto deepest = 0.0;

    for (size_t i = 0; i < reference.size(); ++i)
    {
        EXPECT_NEAR (profile[i].first, reference[i].first, 1.0e-9);
        ASSERT_NEAR (profile[i].second, reference[i].second, 0.01) << "window at " << reference[i].first << " s";
        deepest = std::min (deepest, reference[i].second);
    }

    EXPECT_LT (deepest, -6.0) << "the reference itself ducks (Amount 71 %)";
}

INSTANTIATE_TEST_SUITE_P (BothSystems, SavedProject,
                          ::testing::Values (fixture::linuxProject, fixture::windowsProject),
                          [] (const auto& info)
                          {
                              return std::string (info.param) == fixture::linuxProject ? "SavedOnLinux" : "SavedOnWindows";
                          });

TEST (SavedProject, aTruncatedProjectIsIgnored)
{
    // A project file cut short (a full disk, an interrupted copy) must leave the instance as it was.
    const auto project = readFixture (fixture::linuxProject);
    ASSERT_GT (project.getSize(), 64u);

    auto plugin = loadBuiltDune (fixture::sampleRate, 512);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (dune::render::applySettings (*plugin, { { "amount", "0.3" }, { "length", "1/16" } }).isEmpty());
    deliverChanges (*plugin);

    // Every cut falls inside the plug-in's own data (the host's wrapper around it is lenient
    // about a missing closing tag, and a cut after the plug-in's data loses nothing of it).
    const std::string_view bytes (static_cast<const char*> (project.getData()), project.getSize());
    const auto componentEnd = bytes.find ("</IComponent>");
    ASSERT_NE (componentEnd, std::string_view::npos);
    ASSERT_GT (componentEnd, 100u);

    for (const auto cut : { size_t { 1 }, size_t { 8 }, size_t { 40 }, componentEnd / 2, componentEnd - 10 })
    {
        SCOPED_TRACE ("first " + std::to_string (cut) + " bytes");
        plugin->setStateInformation (project.getData(), static_cast<int> (cut));

        const auto state = processorStateIn (saveProject (*plugin));
        ASSERT_NE (state, nullptr);
        EXPECT_NEAR (savedValue (*state, "amount"), 0.3, 1.0e-4);
        EXPECT_NEAR (savedValue (*state, "length"), 1.0, 1.0e-4);
    }
}

// Writes this system's fixture into the folder named by DUNE_FIXTURE_OUT (and, on Linux, the
// reference gain profile). Not a test: run it by hand as fixtures/README.md says.
TEST (ProjectFixtureWriter, DISABLED_writesThisSystemsProject)
{
    const auto* destination = std::getenv ("DUNE_FIXTURE_OUT");
    ASSERT_NE (destination, nullptr) << "set DUNE_FIXTURE_OUT to the fixture folder";
    const juce::File folder (juce::String::fromUTF8 (destination));

    auto plugin = loadBuiltDune (fixture::sampleRate, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->setCurrentProgram (fixture::startingProgram);
    deliverChanges (*plugin);
    ASSERT_TRUE (dune::render::applySettings (*plugin, fixture::settings()).isEmpty());
    deliverChanges (*plugin);
    const auto project = saveProject (*plugin);

   #if JUCE_WINDOWS
    ASSERT_TRUE (folder.getChildFile (fixture::windowsProject).replaceWithData (project.getData(), project.getSize()));
   #else
    ASSERT_TRUE (folder.getChildFile (fixture::linuxProject).replaceWithData (project.getData(), project.getSize()));

    // The reference sound is that of the project as it opens again.
    auto restored = loadBuiltDune (fixture::sampleRate, fixture::renderSettings().blockSize);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (project.getData(), static_cast<int> (project.getSize()));

    juce::String text;
    for (const auto& [time, db] : renderGainProfile (*restored))
        text << juce::String (time, 4) << " " << juce::String (db, 4) << "\n";

    ASSERT_TRUE (folder.getChildFile (fixture::referenceGainProfile).replaceWithText (text, false, false, "\n"));
   #endif
}
