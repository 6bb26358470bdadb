// The two lock files: an exclusive lock per open file (not per process), released on close, and
// at most one card on the machine however many instances and processes race for it.

#include "ReminderFixture.h"

#include <atomic>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace remindertest
{
namespace
{
using quillbourne::release::LockedFile;
using quillbourne::release::openLockedFile;

TEST (LockedFile, ExcludesASecondHolderInTheSameProcessUntilClosed)
{
    TemporaryFolder temp;
    const auto lockFile = temp.get().getChildFile ("support-state.lock");

    auto first = openLockedFile (lockFile);
    ASSERT_TRUE (first.isValid());
    EXPECT_TRUE (lockFile.existsAsFile());
    EXPECT_FALSE (openLockedFile (lockFile).isValid());

    // Moving the handle keeps the lock; closing it releases the lock.
    auto moved = std::move (first);
    EXPECT_FALSE (first.isValid());
    EXPECT_FALSE (openLockedFile (lockFile).isValid());

    moved.close();
    auto second = openLockedFile (lockFile);
    EXPECT_TRUE (second.isValid());
    EXPECT_EQ (lockFile.getSize(), 0);
}

TEST (LockedFile, ClosingAnotherDescriptorOfTheSameFileKeepsTheLock)
{
    // With classic process-wide record locks, any close of the file in the process would drop
    // the lock: a host that opened and closed the file elsewhere would let a second card in.
    TemporaryFolder temp;
    const auto lockFile = temp.get().getChildFile ("support-visible.lock");
    const auto held = openLockedFile (lockFile);
    ASSERT_TRUE (held.isValid());

    const auto other = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR);
    ASSERT_GE (other, 0);
    ::close (other);

    EXPECT_FALSE (openLockedFile (lockFile).isValid());
}

TEST (LockedFile, IsHonouredByAnotherProcess)
{
    TemporaryFolder temp;
    const auto lockFile = temp.get().getChildFile ("support-state.lock");
    auto held = openLockedFile (lockFile);
    ASSERT_TRUE (held.isValid());

    // The child opens the file itself, as another host process would.
    const auto tryInChild = [&lockFile]
    {
        const auto child = ::fork();

        if (child == 0)
            ::_exit (openLockedFile (lockFile).isValid() ? 1 : 0);

        int status = 0;
        ::waitpid (child, &status, 0);
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    };

    EXPECT_EQ (tryInChild(), 0);
    held.close();
    EXPECT_EQ (tryInChild(), 1);
}

TEST (LockedFile, FailsWithoutAUsableFile)
{
    TemporaryFolder temp;
    EXPECT_FALSE (openLockedFile (juce::File()).isValid());
    EXPECT_FALSE (openLockedFile (temp.get().getChildFile ("missing-folder/support-state.lock")).isValid());
    EXPECT_FALSE (openLockedFile (temp.get()).isValid());     // a folder
}

//==============================================================================
struct RaceTest : ::testing::Test
{
    TemporaryFolder temp;
    juce::File folder = temp.sharedFolder();
    static constexpr int rounds = 150;
};

TEST_F (RaceTest, ThreadsOfOneProcessNeverShowTwoCards)
{
    constexpr int instances = 4;

    for (int round = 0; round < rounds; ++round)
    {
        writeDueSchedule (folder);
        std::vector<std::unique_ptr<SupportStateStore>> stores;

        for (int i = 0; i < instances; ++i)
            stores.push_back (std::make_unique<SupportStateStore> (folder));

        std::atomic<int> ready { 0 };
        std::atomic<int> shown { 0 };
        std::vector<std::thread> threads;

        for (auto& store : stores)
            threads.emplace_back ([&ready, &shown, &store, round]
            {
                ready.fetch_add (1);

                while (ready.load() < instances)
                    std::this_thread::yield();

                if (store->tryBeginShowing (someTime + round))
                    shown.fetch_add (1);
            });

        for (auto& thread : threads)
            thread.join();

        ASSERT_EQ (shown.load(), 1) << "round " << round;
    }
}

/** One run of support_race_helper, talked to through pipes. */
class HelperProcess
{
public:
    explicit HelperProcess (const juce::File& folder)
    {
        int toChild[2] {}, fromChild[2] {};
        EXPECT_EQ (::pipe (toChild), 0);
        EXPECT_EQ (::pipe (fromChild), 0);

        const std::string folderPath = folder.getFullPathName().toStdString();
        pid = ::fork();

        if (pid == 0)
        {
            ::dup2 (toChild[0], STDIN_FILENO);
            ::dup2 (fromChild[1], STDOUT_FILENO);
            ::close (toChild[1]);
            ::close (fromChild[0]);
            ::execl (SUPPORT_RACE_HELPER_PATH, SUPPORT_RACE_HELPER_PATH, folderPath.c_str(), static_cast<char*> (nullptr));
            ::_exit (127);
        }

        ::close (toChild[0]);
        ::close (fromChild[1]);
        input = ::fdopen (toChild[1], "w");
        output = ::fdopen (fromChild[0], "r");
    }

    ~HelperProcess()
    {
        std::fclose (input);    // end of input ends the helper
        std::fclose (output);
        int status = 0;
        ::waitpid (pid, &status, 0);
    }

    void send (const std::string& command)
    {
        std::fputs ((command + "\n").c_str(), input);
        std::fflush (input);
    }

    std::string answer()
    {
        char line[64] = {};

        if (std::fgets (line, sizeof (line), output) == nullptr)
            return "(no answer)";

        return juce::String (line).trim().toStdString();
    }

private:
    pid_t pid = -1;
    FILE* input = nullptr;
    FILE* output = nullptr;
};

TEST_F (RaceTest, SeparateProcessesNeverShowTwoCards)
{
    folder.createDirectory();
    HelperProcess first (folder), second (folder);
    int firstWins = 0;

    for (int round = 0; round < rounds; ++round)
    {
        writeDueSchedule (folder);
        const auto begin = "begin " + std::to_string (someTime + round);

        // Both are waiting on their input; they wake together and race.
        first.send (begin);
        second.send (begin);
        const auto a = first.answer();
        const auto b = second.answer();

        ASSERT_TRUE ((a == "1" && b == "0") || (a == "0" && b == "1")) << "round " << round << ": " << a << " " << b;
        firstWins += (a == "1") ? 1 : 0;

        // While one process shows the card, this process cannot show it either.
        EXPECT_FALSE (SupportStateStore (folder).tryBeginShowing (someTime + round + 1));

        first.send ("release");
        second.send ("release");
        ASSERT_EQ (first.answer(), "ok");
        ASSERT_EQ (second.answer(), "ok");
    }

    // Not a requirement, just a sign that both really raced: report who won.
    RecordProperty ("firstProcessWins", firstWins);
}

TEST_F (RaceTest, AfterOneProcessAnswersTheOtherStaysHiddenUntilItLooksAgainWhenDue)
{
    folder.createDirectory();
    writeDueSchedule (folder);
    HelperProcess first (folder), second (folder);

    first.send ("begin " + std::to_string (someTime));
    ASSERT_EQ (first.answer(), "1");
    second.send ("begin " + std::to_string (someTime + 1));
    ASSERT_EQ (second.answer(), "0");

    first.send ("respond " + std::to_string (someTime + 2) + " 0");
    ASSERT_EQ (first.answer(), "1");
    EXPECT_EQ (stateIn (folder).nextDueMs, someTime + 2 + week);

    // The card is free again, but not due: the other process still shows nothing ...
    second.send ("begin " + std::to_string (someTime + 3));
    EXPECT_EQ (second.answer(), "0");

    // ... until it looks again a week later.
    second.send ("begin " + std::to_string (someTime + 2 + week));
    EXPECT_EQ (second.answer(), "1");
}
} // namespace
} // namespace remindertest
