// The dune-render executable as a user runs it: exit status, messages and the files it
// writes or, on any error, does not write.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

Run runRender (const juce::StringArray& arguments)
{
    juce::StringArray command { DUNE_RENDER_EXECUTABLE };
    command.addArray (arguments);

    juce::ChildProcess process;
    Run run;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "could not start " << DUNE_RENDER_EXECUTABLE;
        return run;
    }

    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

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

    const juce::String bundle = DUNE_VST3_BUNDLE_PATH;
};
} // namespace

TEST_F (RenderCommand, rendersTheBuiltInSignalAndWritesAWav)
{
    const auto output = folder.getChildFile ("demo.wav");
    const auto run = runRender ({ "--plugin", bundle, "--output", output.getFullPathName() });

    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("Dune 1.0.0 by Quillbourne")) << run.output;
    EXPECT_TRUE (run.output.contains ("Dips per bar:           4.00")) << run.output;
    EXPECT_TRUE (run.output.contains ("Deepest gain reduction:")) << run.output;
    EXPECT_GT (output.getSize(), 1000000) << "7.5 s of 24-bit stereo at 48 kHz";
}

TEST_F (RenderCommand, processesAFileAndNeverOverwritesIt)
{
    const auto demo = folder.getChildFile ("in.wav");
    ASSERT_EQ (runRender ({ "--plugin", bundle, "--bars", "1", "-q", "-o", demo.getFullPathName() }).exitCode, 0);
    const auto original = contentsOf (demo);

    // The same file through other spellings: "..", "." and a symbolic link.
    const auto link = folder.getChildFile ("link.wav");
    ASSERT_TRUE (demo.createSymbolicLink (link, true));

    for (const auto& target : { folder.getChildFile ("sub").getFullPathName() + "/../in.wav",
                                folder.getFullPathName() + "/./in.wav",
                                link.getFullPathName() })
    {
        folder.getChildFile ("sub").createDirectory();
        const auto run = runRender ({ "--plugin", bundle, "-i", demo.getFullPathName(), "-o", target });
        EXPECT_NE (run.exitCode, 0) << target;
        EXPECT_TRUE (run.output.contains ("refusing to overwrite the input")) << run.output;
    }

    EXPECT_EQ (contentsOf (demo), original);

    // Without --output the result goes beside the input.
    const auto run = runRender ({ "--plugin", bundle, "--set", "length=1/8", "--bpm", "128", demo.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("Dips per bar:           8.00")) << run.output;
    EXPECT_TRUE (folder.getChildFile ("in-dune.wav").existsAsFile());
    EXPECT_EQ (contentsOf (demo), original);
}

TEST_F (RenderCommand, errorsAreOneLineWithANonZeroExitAndWriteNothing)
{
    const auto notWav = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (notWav.replaceWithText ("not audio"));
    const auto output = folder.getChildFile ("never.wav");
    const auto out = output.getFullPathName();

    struct Case { juce::StringArray arguments; const char* mentions; };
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

        if (! arguments.contains ("--plugin"))
            arguments.addArray ({ "--plugin", bundle });

        const auto run = runRender (arguments);
        SCOPED_TRACE (arguments.joinIntoString (" ").toStdString());
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.startsWith ("dune-render: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.mentions)) << run.output;
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << run.output;
        EXPECT_FALSE (output.exists());
    }
}

TEST_F (RenderCommand, helpListsTheOptions)
{
    const auto run = runRender ({ "--help" });
    EXPECT_EQ (run.exitCode, 0);

    for (const auto* option : { "--input", "--output", "--plugin", "--bpm", "--start", "--stopped", "--set",
                                "--note", "--block-size", "--sample-rate" })
        EXPECT_TRUE (run.output.contains (option)) << option;
}
