// The built standalone app on a real JACK server (dummy backend, no sound card), driven through
// its window with real key presses and heard through a JACK client of the test's own.
#include "DuckDips.h"
#include "JackRecorder.h"
#include "plugin/DuneProcessor.h"
#include "support/ScreenKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
constexpr double serverRate = 48000.0;

/** A program the test starts and always ends: SIGTERM, then SIGKILL if it lingers. Its output
    goes to a log file that a failing test prints. */
class ChildProgram
{
public:
    ChildProgram (const juce::StringArray& arguments, const juce::StringPairArray& environment, const juce::File& log)
        : logFile (log)
    {
        std::vector<std::string> args;
        for (const auto& a : arguments)
            args.push_back (a.toStdString());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        // This process's environment with the given variables replaced.
        std::vector<std::string> env;
        for (auto** e = environ; *e != nullptr; ++e)
            if (! environment.containsKey (juce::String (*e).upToFirstOccurrenceOf ("=", false, false)))
                env.emplace_back (*e);
        for (const auto& key : environment.getAllKeys())
            env.push_back ((key + "=" + environment[key]).toStdString());
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back (e.data());
        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);

        if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;

        posix_spawn_file_actions_destroy (&actions);
    }

    ~ChildProgram()
    {
        if (pid <= 0)
            return;

        kill (pid, SIGTERM);

        for (int i = 0; i < 30; ++i)
        {
            if (waitpid (pid, nullptr, WNOHANG) == pid)
                return;
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }

        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }

    bool isRunning() const { return pid > 0 && ::kill (pid, 0) == 0 && waitpid (pid, nullptr, WNOHANG) == 0; }
    juce::String logTail() const { return logFile.loadFileAsString().getLastCharacters (2000); }

private:
    juce::File logFile;
    pid_t pid = -1;
};

/** A JACK server of the test's own, under a name no other test or user session uses. */
class TestJackServer
{
public:
    TestJackServer()
        : name ("dune-test-" + juce::String (getpid()) + "-" + juce::String (juce::Random::getSystemRandom().nextInt (1000000))),
          folder (juce::File::createTempFile ("dune-jack"))
    {
        folder.createDirectory();
        // Our own client, and every program started with our environment, joins this server.
        setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
        server = std::make_unique<ChildProgram> (juce::StringArray { "jackd", "--no-realtime", "-n", name, "-d", "dummy",
                                                                     "-r", juce::String ((int) serverRate), "-p", "512" },
                                                 juce::StringPairArray(), folder.getChildFile ("jackd.log"));
    }

    ~TestJackServer()
    {
        server = nullptr;
        folder.deleteRecursively();
    }

    /** Waits until clients can join (up to 10 s). */
    bool waitUntilRunning()
    {
        for (int i = 0; i < 100; ++i)
        {
            jack_status_t status {};

            if (auto* probe = jack_client_open ("dune-test-probe", JackNoStartServer, &status))
            {
                jack_client_close (probe);
                return true;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }

        return false;
    }

    juce::String log() const { return server->logTail(); }

private:
    juce::String name;
    juce::File folder;
    std::unique_ptr<ChildProgram> server;
};

/** The standalone app started as a user would start it for the first time: a fresh home folder,
    optionally with plug-in state the app saved earlier. */
class StandaloneApp
{
public:
    explicit StandaloneApp (const juce::MemoryBlock& pluginState = {})
        : home (juce::File::createTempFile ("dune-home"))
    {
        // The support reminder has been dismissed for good: no card over the window.
        home.getChildFile (".config/QUILLBOURNE/Shared/support-v1.txt").create();
        home.getChildFile (".config/QUILLBOURNE/Shared/support-v1.txt").replaceWithText ("1\n1\n1\n1\n1\n");

        if (pluginState.getSize() > 0)
        {
            const auto settingsFile = home.getChildFile (".config/Dune.settings");
            juce::PropertiesFile::Options options;
            options.applicationName = "Dune";
            juce::PropertiesFile settings (settingsFile, options);
            settings.setValue ("filterState", pluginState.toBase64Encoding());
            settings.save();
        }

        juce::StringPairArray environment;
        environment.set ("HOME", home.getFullPathName());
        app = std::make_unique<ChildProgram> (juce::StringArray { DUNE_STANDALONE_APP }, environment,
                                              home.getChildFile ("app.log"));
    }

    ~StandaloneApp()
    {
        app = nullptr;
        home.deleteRecursively();
    }

    bool isRunning() const { return app->isRunning(); }
    juce::String log() const { return app->logTail(); }

private:
    juce::File home;
    std::unique_ptr<ChildProgram> app;
};

void waitSeconds (double seconds)
{
    std::this_thread::sleep_for (std::chrono::milliseconds ((int) (seconds * 1000.0)));
}

juce::String describe (const std::vector<Dip>& dips)
{
    juce::String text;
    for (const auto& d : dips)
        text << juce::String (d.seconds, 3) << " s (" << juce::String (d.depthDb, 1) << " dB)  ";
    return text;
}

class StandaloneOnJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.waitUntilRunning()) << server.log();
    }

    /** Starts the app, waits for its window and its JACK ports, and connects its outputs to the
        recorder. */
    void startApp (const juce::MemoryBlock& pluginState = {})
    {
        app = std::make_unique<StandaloneApp> (pluginState);
        ASSERT_TRUE (recorder.open());
        ASSERT_TRUE (recorder.connectFrom ("^Dune:out", 20000)) << "the app joins the server as client \"Dune\"\n" << app->log();
        ASSERT_TRUE (testsupport::waitForWindowTitled ("Dune", 20000)) << app->log();
        ASSERT_EQ (recorder.getSampleRate(), serverRate);
        waitSeconds (0.5);
    }

    void press (const char* key)
    {
        ASSERT_TRUE (testsupport::pressKeyInWindowTitled ("Dune", key)) << key;
    }

    /** The left output over the next `seconds`. */
    std::vector<float> record (double seconds)
    {
        const auto start = recorder.getPosition();
        waitSeconds (seconds);
        return recorder.take (0, start, start + (long long) (seconds * serverRate));
    }

    TestJackServer server;
    JackRecorder recorder;
    std::unique_ptr<StandaloneApp> app;
};
} // namespace

TEST_F (StandaloneOnJack, SpacePlaysTheChordDuckedOnEveryBeatAndSpaceAgainFallsSilent)
{
    ASSERT_NO_FATAL_FAILURE (startApp());

    // With a JACK server running, the app chose it by itself and plays to the system's outputs.
    for (const auto* port : { "Dune:out_1", "Dune:out_2" })
    {
        const auto connections = recorder.connectionsOf (port);
        EXPECT_EQ (std::count (connections.begin(), connections.end(),
                               port == std::string ("Dune:out_1") ? "system:playback_1" : "system:playback_2"), 1) << port;
    }

    EXPECT_EQ (peakOf (record (0.5)), 0.0f) << "nothing plays before Play";

    ASSERT_NO_FATAL_FAILURE (press ("space"));
    waitSeconds (0.3);
    const auto playing = record (3.0);
    ASSERT_TRUE (app->isRunning()) << app->log();
    ASSERT_GT (peakOf (playing), 0.1f) << "Space starts the built-in chord\n" << app->log();

    // 120 bpm, Length 1/4, Amount 50 %: one dip of about 6 dB every half second. The chord's own
    // beating adds up to a decibel to a 40 ms level, so "about 6" is 5 to 8.
    const auto dips = findDips (playing, serverRate);
    ASSERT_GE (dips.size(), 5u) << describe (dips);

    for (size_t i = 0; i < dips.size(); ++i)
    {
        EXPECT_NEAR (dips[i].depthDb, 6.5, 1.5) << describe (dips);

        if (i > 0)
            EXPECT_NEAR (dips[i].seconds - dips[i - 1].seconds, 0.5, 0.02) << describe (dips);
    }

    ASSERT_NO_FATAL_FAILURE (press ("space"));
    waitSeconds (0.3);
    EXPECT_LT (peakOf (record (0.7)), 1.0e-4f) << "Space again stops the chord: Dune's output falls silent";
}

TEST_F (StandaloneOnJack, InMidiTriggerModeEveryTPressDucksOnce)
{
    // Plug-in state saved by an earlier run with Trigger set to MIDI.
    juce::MemoryBlock state;
    {
        dune::DuneProcessor processor;
        processor.parameterTree.getParameter ("triggerMode")->setValueNotifyingHost (1.0f);
        processor.getStateInformation (state);
    }

    ASSERT_NO_FATAL_FAILURE (startApp (state));
    ASSERT_NO_FATAL_FAILURE (press ("space"));
    waitSeconds (0.3);

    const auto beforeAnyNote = record (1.5);
    ASSERT_GT (peakOf (beforeAnyNote), 0.1f) << app->log();
    EXPECT_TRUE (findDips (beforeAnyNote, serverRate).empty()) << "no beat ducks in MIDI mode: "
                                                               << describe (findDips (beforeAnyNote, serverRate));

    const auto start = recorder.getPosition();
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NO_FATAL_FAILURE (press ("t"));
        waitSeconds (0.8);
    }
    // From half a second before the first press, so that its dip has level on both sides.
    const auto withNotes = recorder.take (0, start - (long long) (0.5 * serverRate), recorder.getPosition());

    const auto dips = findDips (withNotes, serverRate);
    EXPECT_EQ (dips.size(), 3u) << "one dip per T: " << describe (dips);

    for (const auto& dip : dips)
        EXPECT_NEAR (dip.depthDb, 6.5, 1.5) << describe (dips);
}
