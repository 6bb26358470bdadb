// What the standalone app remembers between runs, through a real settings file.
#include "AppSettings.h"

#include <gtest/gtest.h>

using dune::standalone::AppSettings;
using dune::standalone::SourceKind;

namespace
{
juce::PropertiesFile::Options optionsFor (const juce::File& file)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Dune";
    options.filenameSuffix = ".settings";
    options.folderName = file.getParentDirectory().getFullPathName();
    return options;
}
} // namespace

TEST (AppSettings, TempoSourceFileAndLoopSurviveARestart)
{
    // createTempFile only picks an unused name, so a folder can be created under it.
    const auto folder = juce::File::createTempFile ("dune-settings");
    folder.createDirectory();
    const auto file = folder.getChildFile ("Dune.settings");

    AppSettings chosen;
    // Each value differs from its default (120, chord, no path, looping), so a setting that was
    // not restored cannot pass unnoticed. 87.5 has an exact binary form, which allows the plain
    // comparison below.
    chosen.tempo = 87.5;
    chosen.source = SourceKind::file;
    chosen.filePath = folder.getChildFile ("loops/break 01.wav").getFullPathName();
    chosen.loop = false;

    {
        // One run of the app: the settings are written when it quits.
        juce::PropertiesFile properties (file, optionsFor (file));
        // A foreign key in the same file: save may only touch its own entries.
        properties.setValue ("filterState", "kept beside ours");
        chosen.save (properties);
        ASSERT_TRUE (properties.save());
    }

    ASSERT_TRUE (file.existsAsFile());
    // A new object has to read the file from disk, so the values cannot come from the first run's
    // memory.
    juce::PropertiesFile reopened (file, optionsFor (file));
    const auto restored = AppSettings::load (reopened);

    EXPECT_EQ (restored.tempo, 87.5);
    EXPECT_EQ (restored.source, SourceKind::file);
    EXPECT_EQ (restored.filePath, chosen.filePath);
    EXPECT_FALSE (restored.loop);
    EXPECT_EQ (reopened.getValue ("filterState"), "kept beside ours") << "the plug-in state is not touched";

    folder.deleteRecursively();
}

TEST (AppSettings, AFirstStartPlaysTheChordAtOneTwentyAndBrokenValuesAreMended)
{
    juce::PropertySet empty;
    const auto first = AppSettings::load (empty);
    EXPECT_EQ (first.tempo, 120.0);
    EXPECT_EQ (first.source, SourceKind::chord);
    EXPECT_TRUE (first.filePath.isEmpty());
    EXPECT_TRUE (first.loop);

    // Tempo is clamped to 20..300, so 5 becomes 20 and 1000 becomes 300. Text that is not a number
    // gives the default 120, not the lower limit. A source number outside the known kinds falls
    // back to the chord, while a good tempo beside it is kept.
    struct Case { const char* tempo; const char* source; double expectedTempo; SourceKind expectedSource; };
    const Case cases[] = {
        { "5", "1", 20.0, SourceKind::beat },
        { "1000", "3", 300.0, SourceKind::liveInput },
        { "140", "17", 140.0, SourceKind::chord },
        { "140", "-1", 140.0, SourceKind::chord },
        { "not a number", "2", 120.0, SourceKind::file },
    };

    for (const auto& c : cases)
    {
        juce::PropertySet properties;
        // These key names are part of the stored format; renaming one in AppSettings would lose
        // users' saved values and fail here.
        properties.setValue ("transportTempo", c.tempo);
        properties.setValue ("transportSource", c.source);
        const auto loaded = AppSettings::load (properties);
        EXPECT_EQ (loaded.tempo, c.expectedTempo) << c.tempo;
        EXPECT_EQ (loaded.source, c.expectedSource) << c.source;
    }
}
