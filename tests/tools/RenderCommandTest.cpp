// The dune-render executable as a user runs it: exit status, messages and the files it
// writes or, on any error, does not write.

#include "AudioFiles.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
// What one run of the tool gave back. The tests judge the tool by this and by the files it leaves
// in the folder.
struct Run
{
    // Stays -1 when the process could not be started, so a check for 0 fails. A check for a
    // non-zero exit would pass on -1, which is why runRender also records a failure of its own.
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

// Starts the built executable with the arguments as a list, without a shell, so paths with spaces
// need no quoting. Blocks until the tool has ended its output.
Run runRender (const juce::StringArray& arguments)
{
    juce::StringArray command { DUNE_RENDER_EXECUTABLE };
    command.addArray (arguments);

    juce::ChildProcess process;
    Run run;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        // ADD_FAILURE rather than a fatal ASSERT, because ASSERT macros return without a value and
        // cannot stand in a function that returns a Run.
        ADD_FAILURE() << "could not start " << DUNE_RENDER_EXECUTABLE;
        return run;
    }

    // Reading comes before waiting: it drains the pipe until the child closes it, so a run with
    // much output cannot block on a full pipe. The wait below then covers just the exit itself.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

// A missing or unreadable file gives an empty block, and two empty blocks compare equal. The tests
// therefore check the exit codes of the runs that wrote the files before they compare contents.
juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// Gives each test its own folder. TemporaryFile supplies an unused name, SetUp makes a directory
// there, and TearDown removes it with its contents, also after a failed ASSERT in the test body.
class RenderCommand : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder;

    void SetUp() override
    {
        folder = folderName.getFile();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Passed with --plugin so that the bundle from this build is tested and not a copy of Dune
    // installed on the machine.
    const juce::String bundle = DUNE_VST3_BUNDLE_PATH;
};
} // namespace

TEST_F (RenderCommand, rendersTheBuiltInSignalAndWritesAWav)
{
    const auto output = folder.getChildFile ("demo.wav");
    const auto run = runRender ({ "--plugin", bundle, "--output", output.getFullPathName() });

    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("Dune 1.1.0 by Quillbourne")) << run.output;
    // One dip per beat with the default settings, so four in a bar of four beats.
    EXPECT_TRUE (run.output.contains ("Dips per bar:           4.00")) << run.output;
    EXPECT_TRUE (run.output.contains ("Deepest gain reduction:")) << run.output;
    // 7.5 s is 16 beats at 128 bpm. The samples take 7.5 x 48000 x 2 channels x 3 bytes =
    // 2,160,000 bytes, so the bound leaves ample room and still catches a file with a header but
    // little audio.
    EXPECT_GT (output.getSize(), 1000000) << "7.5 s of 24-bit stereo at 48 kHz";
}

// Makes its own input with a first render, then tries to write over it by several routes and
// compares the bytes afterwards.
TEST_F (RenderCommand, processesAFileAndNeverOverwritesIt)
{
    const auto demo = folder.getChildFile ("in.wav");
    ASSERT_EQ (runRender ({ "--plugin", bundle, "--bars", "1", "-q", "-o", demo.getFullPathName() }).exitCode, 0);
    const auto original = contentsOf (demo);

    // The same file through other spellings: "..", "." and a symbolic link.
    const auto link = folder.getChildFile ("link.wav");
    ASSERT_TRUE (demo.createSymbolicLink (link, true));

    // Joined as plain text so that ".." and "." reach the tool unresolved. A comparison of path
    // strings would take these targets for other files than the input.
    for (const auto& target : { folder.getChildFile ("sub").getFullPathName() + "/../in.wav",
                                folder.getFullPathName() + "/./in.wav",
                                link.getFullPathName() })
    {
        // "sub" has to exist, or the system could not follow "sub/.." back to the folder and the
        // target would not name the input at all.
        folder.getChildFile ("sub").createDirectory();
        const auto run = runRender ({ "--plugin", bundle, "-i", demo.getFullPathName(), "-o", target });
        EXPECT_NE (run.exitCode, 0) << target;
        EXPECT_TRUE (run.output.contains ("refusing to overwrite the input")) << run.output;
    }

    // A refusal that came after the file had been opened for writing would still show here as
    // changed bytes.
    EXPECT_EQ (contentsOf (demo), original);

    // Without --output the result goes beside the input.
    const auto run = runRender ({ "--plugin", bundle, "--set", "length=1/8", "--bpm", "128", demo.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // length=1/8 ducks on each eighth note: eight in a bar of four beats, twice the count of the
    // default render.
    EXPECT_TRUE (run.output.contains ("Dips per bar:           8.00")) << run.output;
    // The name is the input's own with "-dune" before the extension, so the default target differs
    // from the input.
    EXPECT_TRUE (folder.getChildFile ("in-dune.wav").existsAsFile());
    EXPECT_EQ (contentsOf (demo), original);
}

// Runs a table of bad command lines. For each, the tool must exit non-zero, print one line that
// names the problem, and leave no output file.
TEST_F (RenderCommand, errorsAreOneLineWithANonZeroExitAndWriteNothing)
{
    const auto notWav = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (notWav.replaceWithText ("not audio"));
    const auto output = folder.getChildFile ("never.wav");
    const auto out = output.getFullPathName();

    struct Case { juce::StringArray arguments; const char* mentions; };
    // Most rows leave --plugin out and get the bundle added in the loop. In the --note row, 60 is
    // a time in seconds and not a pitch: it parses, but lies beyond the 7.5 s built-in signal.
    const Case cases[] = {
        { { "-i", folder.getChildFile ("missing.wav").getFullPathName(), "-o", out }, "input file not found" },
        { { "-i", notWav.getFullPathName(), "-o", out }, "not a readable WAV file" },
        { { "-i", folder.getFullPathName(), "-o", out }, "folder" },
        { { "--plugin", folder.getChildFile ("Nope.vst3").getFullPathName(), "-o", out }, "plug-in not found" },
        { { "--plugin", notWav.getFullPathName(), "-o", out }, "not a loadable VST3 plug-in" },
        { { "--set", "loudness=1", "-o", out }, "unknown parameter identifier 'loudness'" },
        { { "--set", "amount=2", "-o", out }, "out of range" },
        { { "--set", "output=-3x", "-o", out }, "not a number" },
        { { "--set", "length=3/4", "-o", out }, "is not one of" },
        { { "--note", "60", "-o", out }, "past the end" },
        { { "--block-size", "-4", "-o", out }, "--block-size" },
    };

    for (const auto& c : cases)
    {
        auto arguments = c.arguments;

        // Without the built bundle, a row could fail because no plug-in was found instead of for
        // the reason it lists. Rows that test --plugin itself keep their own path.
        if (! arguments.contains ("--plugin"))
            arguments.addArray ({ "--plugin", bundle });

        const auto run = runRender (arguments);
        // Adds the command line to the failures reported below it in this pass, since the rows
        // share the same checks.
        SCOPED_TRACE (arguments.joinIntoString (" ").toStdString());
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.startsWith ("dune-render: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.mentions)) << run.output;
        // trimEnd drops the final line break, so a single message counts as one line and a second
        // message or a stack of details fails.
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << run.output;
        // The rows with an output path share this one, so a file left by an early row also fails
        // the rows after it.
        EXPECT_FALSE (output.exists());
    }
}

// Renders the same bar twice with the same settings, keyed once by a click and once by silence, so
// a difference between the two results can come from the click alone.
TEST_F (RenderCommand, aSidechainFileKeysTheAudioTrigger)
{
    // A click half a second in, on a key file shorter than the render (padded with silence).
    juce::AudioBuffer<float> click (1, 36000);
    // A new AudioBuffer holds uninitialised samples. Without the clear, leftover values could act
    // as triggers of their own.
    click.clear();
    // Sample 24000 at 48 kHz is 0.5 s. The key ends at 36000 (0.75 s), while one bar at 128 bpm
    // lasts 1.875 s, or 90000 samples.
    click.setSample (0, 24000, 0.8f);
    const auto keyFile = folder.getChildFile ("key.wav");
    // writeWavFile returns an error text, and an empty one means success.
    ASSERT_EQ (dune::render::writeWavFile (keyFile, click, 48000.0, 24), "");

    // 100 samples of silence are enough, as the rest of the key is padded. Using a silent file
    // keeps the trigger and sidechain options the same in both renders.
    juce::AudioBuffer<float> quiet (1, 100);
    quiet.clear();
    const auto silentFile = folder.getChildFile ("silent.wav");
    ASSERT_EQ (dune::render::writeWavFile (silentFile, quiet, 48000.0, 24), "");

    const auto render = [&] (const juce::File& key, const char* name)
    {
        const auto out = folder.getChildFile (name);
        const auto run = runRender ({ "--plugin", bundle, "--bars", "1", "-q", "--set", "audioTrigger=on", "--set",
                                      "triggerKey=Sidechain", "--set", "amount=1", "--sidechain", key.getFullPathName(),
                                      "-o", out.getFullPathName() });
        // EXPECT and not ASSERT, because the lambda returns a buffer and a fatal assertion needs a
        // void function.
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return dune::render::readWavFile (out).buffer;
    };

    const auto keyed = render (keyFile, "keyed.wav");
    const auto unkeyed = render (silentFile, "unkeyed.wav");
    // The keys are 36000 and 100 samples long, so equal lengths show that the key does not set the
    // length of the render.
    ASSERT_EQ (keyed.getNumSamples(), unkeyed.getNumSamples());
    // Guards the reads below, the furthest of which ends at sample 26400.
    ASSERT_GT (keyed.getNumSamples(), 30000);

    // The same up to the click; far quieter in the 50 ms after it.
    for (int i = 0; i <= 24000; ++i)
        ASSERT_EQ (keyed.getSample (0, i), unkeyed.getSample (0, i)) << i;

    // Samples 24400 to 26400 run from 8.3 ms to 50 ms after the click. A factor of 0.2 asks for at
    // least about 14 dB of reduction against the render without a click.
    EXPECT_LT (keyed.getRMSLevel (0, 24400, 2000), 0.2f * unkeyed.getRMSLevel (0, 24400, 2000));

    // A sidechain that cannot be used is a one-line error.
    juce::AudioBuffer<float> otherRate (1, 100);
    otherRate.clear();
    const auto at44k = folder.getChildFile ("44k.wav");
    ASSERT_EQ (dune::render::writeWavFile (at44k, otherRate, 44100.0, 24), "");

    // The first file is readable but at 44.1 kHz against a 48 kHz render; the second does not
    // exist. The "sidechain:" prefix tells the user which of the two inputs is missing.
    for (const auto& [file, mentions] : { std::pair { at44k, "sample rate" },
                                          std::pair { folder.getChildFile ("none.wav"), "sidechain: input file not found" } })
    {
        const auto run = runRender ({ "--plugin", bundle, "--bars", "1", "--sidechain", file.getFullPathName(), "-o",
                                      folder.getChildFile ("never.wav").getFullPathName() });
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.contains (mentions)) << run.output;
        EXPECT_FALSE (folder.getChildFile ("never.wav").exists());
    }
}

TEST_F (RenderCommand, helpListsTheOptions)
{
    // No plug-in path is given: asking for help must succeed without one.
    const auto run = runRender ({ "--help" });
    EXPECT_EQ (run.exitCode, 0);

    for (const auto* option : { "--input", "--output", "--plugin", "--bpm", "--start", "--stopped", "--set",
                                "--note", "--block-size", "--sample-rate", "--sidechain" })
        EXPECT_TRUE (run.output.contains (option)) << option;
}

// Preset files: --save-preset writes what --set would render, --preset renders it back, and a
// file that cannot be used stops the run before anything is written.
namespace
{
/** One bar of the built-in signal through the bundle this build made. */
Run renderQuick (const juce::StringArray& arguments)
{
    // The bundle macro is used directly because this is a free function without the fixture's
    // member. --bars is accepted just for the built-in signal, so callers must not add an input
    // file.
    juce::StringArray all { "--plugin", DUNE_VST3_BUNDLE_PATH, "--bars", "1" };
    all.addArray (arguments);
    return runRender (all);
}

juce::String pathIn (const juce::File& folder, const char* name)
{
    return folder.getChildFile (name).getFullPathName();
}

// Shared by the run that saves the preset and the run that renders directly. Tests copy the list
// before adding to it.
const juce::StringArray presetSettings { "--set", "amount=0.9", "--set", "length=1/8", "--set", "curve=0.2",
                                         "--set", "focus=0.5", "--set", "focusFreq=250", "--set", "invert=on",
                                         "--set", "output=-4.5", "--set", "offset=3" };
} // namespace

// Saves the settings to a preset, checks the file, then renders once from --set and once from the
// preset. Equal bytes prove the round trip; a third render with defaults proves that the settings
// had an effect.
TEST_F (RenderCommand, SavedPresetRendersWhatTheSettingsRender)
{
    auto save = presetSettings;
    save.addArray ({ "--save-preset", pathIn (folder, "mine.dunepreset") });
    const auto saved = renderQuick (save);
    ASSERT_EQ (saved.exitCode, 0) << saved.output;

    // Only the preset was asked for: nothing rendered, no other file.
    const auto preset = folder.getChildFile ("mine.dunepreset");
    ASSERT_TRUE (preset.existsAsFile());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    const auto xml = juce::parseXML (preset);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "DunePreset");
    // The preset stores plain numbers, not the text given to --set: 1/8 becomes 2.0 and "on"
    // becomes 1.0.
    EXPECT_EQ (xml->getChildByAttribute ("id", "length")->getStringAttribute ("value"), "2.0");
    EXPECT_EQ (xml->getChildByAttribute ("id", "invert")->getStringAttribute ("value"), "1.0");
    // Bypass and delta are left out of the file, so a preset does not carry them.
    EXPECT_EQ (xml->getChildByAttribute ("id", "bypass"), nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("id", "delta"), nullptr);

    auto direct = presetSettings;
    direct.addArray ({ "-q", "-o", pathIn (folder, "direct.wav") });
    ASSERT_EQ (renderQuick (direct).exitCode, 0);

    // Runs without -q, since the next checks read the "Preset applied:" line and look for
    // warnings.
    const auto fromPreset = renderQuick ({ "--preset", preset.getFullPathName(), "-o", pathIn (folder, "preset.wav") });
    ASSERT_EQ (fromPreset.exitCode, 0) << fromPreset.output;
    EXPECT_TRUE (fromPreset.output.contains ("Preset applied:")) << fromPreset.output;
    EXPECT_FALSE (fromPreset.output.contains ("warning")) << fromPreset.output;

    const auto defaults = renderQuick ({ "-q", "-o", pathIn (folder, "defaults.wav") });
    ASSERT_EQ (defaults.exitCode, 0);

    EXPECT_EQ (contentsOf (folder.getChildFile ("preset.wav")), contentsOf (folder.getChildFile ("direct.wav")));
    // Without this, a tool that ignored both --set and --preset would pass the equality check
    // above.
    EXPECT_NE (contentsOf (folder.getChildFile ("preset.wav")), contentsOf (folder.getChildFile ("defaults.wav")));

    // --set after --preset wins, and --save-preset with a render writes both files.
    const auto both = renderQuick ({ "--preset", preset.getFullPathName(), "--set", "amount=0.2", "-q",
                                   "-o", pathIn (folder, "both.wav"), "--save-preset", pathIn (folder, "after.dunepreset") });
    ASSERT_EQ (both.exitCode, 0) << both.output;
    const auto after = juce::parseXML (folder.getChildFile ("after.dunepreset"));
    ASSERT_NE (after, nullptr);
    // amount comes from the later --set, while focusFreq still has the preset's 250, so the
    // override touched one value and kept the other.
    EXPECT_NEAR (after->getChildByAttribute ("id", "amount")->getDoubleAttribute ("value"), 0.2, 1e-6);
    EXPECT_NEAR (after->getChildByAttribute ("id", "focusFreq")->getDoubleAttribute ("value"), 250.0, 1e-3);
}

TEST_F (RenderCommand, AFileThatCannotBeUsedStopsTheRunAndWritesNothing)
{
    // The truncated text lacks its closing tag, and the foreign one is well-formed XML with
    // another root tag. The last has state version 7, where the usable files in these tests have
    // 1.
    const struct
    {
        const char* what;
        juce::String text;
        const char* reason;
    } cases[] = {
        { "empty", "", "empty" },
        { "truncated", "<?xml version=\"1.0\"?>\n<DunePreset stateVersion=\"1\">\n<PARAM id=\"amount\" value=\"0.9\"/>\n", "cut short" },
        { "not XML", "amount=0.9\n", "not a Dune preset" },
        { "another plug-in's", "<Preset><PARAM id=\"amount\" value=\"0.9\"/></Preset>", "not a Dune preset" },
        { "a newer Dune's", "<DunePreset stateVersion=\"7\"><PARAM id=\"amount\" value=\"0.9\"/></DunePreset>", "newer Dune" },
    };

    for (const auto& c : cases)
    {
        const auto preset = folder.getChildFile ("bad.dunepreset");
        preset.replaceWithText (c.text);

        // Asks for a render and a saved preset together, so that both can be shown to be missing
        // after the error.
        const auto run = renderQuick ({ "--preset", preset.getFullPathName(), "-o", pathIn (folder, "out.wav"),
                                      "--save-preset", pathIn (folder, "out.dunepreset") });
        EXPECT_NE (run.exitCode, 0) << c.what;
        EXPECT_TRUE (run.output.contains (c.reason)) << c.what << ": " << run.output;
        // trim removes the final line break first, so a break that is still found means a second
        // line.
        EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << c.what << ": one line\n" << run.output;
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists()) << c.what;
        EXPECT_FALSE (folder.getChildFile ("out.dunepreset").exists()) << c.what;
    }

    const auto missing = renderQuick ({ "--preset", pathIn (folder, "nowhere.dunepreset"), "-o", pathIn (folder, "out.wav") });
    EXPECT_NE (missing.exitCode, 0);
    EXPECT_TRUE (missing.output.contains ("not found")) << missing.output;
}

// The preset holds one good value, one unknown id and one known id with a value that is not
// finite. The other parameters are absent.
TEST_F (RenderCommand, UnknownAndMissingIdsAreWarningsAndTheRenderGoesOn)
{
    const auto preset = folder.getChildFile ("partial.dunepreset");
    preset.replaceWithText ("<DunePreset stateVersion=\"1\"><PARAM id=\"amount\" value=\"0.9\"/>"
                            "<PARAM id=\"sparkle\" value=\"1\"/><PARAM id=\"curve\" value=\"inf\"/></DunePreset>\n");

    // Saving a preset from the loaded one exposes the values the tool settled on, so they can be
    // read back as numbers.
    const auto run = renderQuick ({ "--preset", preset.getFullPathName(), "--save-preset", pathIn (folder, "resaved.dunepreset") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("warning")) << run.output;
    EXPECT_TRUE (run.output.contains ("sparkle")) << run.output;
    EXPECT_TRUE (run.output.contains ("missing settings took their defaults")) << run.output;

    const auto resaved = juce::parseXML (folder.getChildFile ("resaved.dunepreset"));
    ASSERT_NE (resaved, nullptr);
    EXPECT_NEAR (resaved->getChildByAttribute ("id", "amount")->getDoubleAttribute ("value"), 0.9, 1e-6);
    // "inf" was not taken over, so curve has the same default as if its entry were missing.
    EXPECT_NEAR (resaved->getChildByAttribute ("id", "curve")->getDoubleAttribute ("value"), 0.5, 1e-6) << "default";
    EXPECT_NEAR (resaved->getChildByAttribute ("id", "focusFreq")->getDoubleAttribute ("value"), 140.0, 1e-3) << "default";
}
