// The support reminder's Windows file services (SupportFilesWindows.cpp) on a Windows file
// system, here Wine's: the per-user folder, the schedule written and read back, the exclusive
// lock and its release, two processes racing for the card, and links refused.

#include "release/SupportFiles.h"
#include "release/SupportStateStore.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <thread>

using namespace quillbourne::release;

namespace
{
constexpr int64_t now = 1767225600000;     // 1 January 2026, 00:00 UTC
constexpr int64_t week = SupportStateStore::intervalMs;

/** A fresh folder of this test's own under the system's temporary folder. */
class WindowsSupportFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("dune-support-files-test")
                     .getChildFile (::testing::UnitTest::GetInstance()->current_test_info()->name());
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** A schedule whose card is due at `now`. */
    static SupportState dueState()
    {
        SupportState state;
        state.firstSeenMs = now - 2 * week;
        state.nextDueMs = now - 1;
        state.lastSeenMs = now - 1;
        return state;
    }

    juce::String fileText (const char* name) const
    {
        juce::MemoryBlock data;
        folder.getChildFile (name).loadFileAsData (data);
        return data.toString();
    }

    juce::File folder;
};

/** Symbolic links need a privilege on Windows (or developer mode); where the system refuses,
    the link tests skip. */
bool makeSymbolicLink (const juce::File& link, const juce::File& target)
{
    constexpr DWORD allowUnprivileged = 0x2; // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE

    return CreateSymbolicLinkW (link.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(), allowUnprivileged)
        || CreateSymbolicLinkW (link.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(), 0);
}

/** Whether the system reports the link as a reparse point. Windows does; Wine 8 makes a
    POSIX link that it does not report, so nothing can tell it from the file it points to. */
bool reportsReparsePoint (const juce::File& file)
{
    const auto attributes = GetFileAttributesW (file.getFullPathName().toWideCharPointer());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}
} // namespace

TEST_F (WindowsSupportFiles, theSharedFolderIsTheMakersFolderInTheRoamingApplicationData)
{
    const auto shared = sharedSupportFolder();
    ASSERT_NE (shared, juce::File());
    EXPECT_EQ (shared.getFileName(), "Shared");
    EXPECT_EQ (shared.getParentDirectory().getFileName(), "QUILLBOURNE");
    EXPECT_EQ (shared.getParentDirectory().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

TEST_F (WindowsSupportFiles, theClockIsTheSystemsWallClockInMilliseconds)
{
    const auto before = juce::Time::currentTimeMillis();
    const auto time = currentTimeMs();
    const auto after = juce::Time::currentTimeMillis();

    EXPECT_GE (time, before - 1);
    EXPECT_LE (time, after + 1);
    EXPECT_GT (time, now - 365 * 24 * 3600 * int64_t { 1000 }) << "milliseconds since 1970, not seconds";
}

TEST_F (WindowsSupportFiles, theScheduleIsWrittenAndReadBackExactly)
{
    SupportStateStore store (folder);

    // First use: the schedule is created and the card waits a week.
    EXPECT_FALSE (store.tryBeginShowing (now));
    SupportState state;
    ASSERT_TRUE (store.readState (state));
    EXPECT_EQ (state.firstSeenMs, now);
    EXPECT_EQ (state.nextDueMs, now + week);
    EXPECT_FALSE (state.dismissed);

    // Five lines ended by line feeds only, as on every system: a schedule is shared by the
    // Linux and Windows views of one folder, and a carriage return would make it unreadable.
    EXPECT_EQ (fileText (SupportStateStore::scheduleFileName), SupportStateStore::formatState (state));
    EXPECT_FALSE (fileText (SupportStateStore::scheduleFileName).containsChar ('\r'));

    const SupportState cases[] = {
        { 1, 1, 1, false },
        { now, now + week, now + 5, true },
        { 1, SupportStateStore::latestAcceptedMs, SupportStateStore::latestAcceptedMs, false },
    };

    for (const auto& written : cases)
    {
        ASSERT_TRUE (store.writeState (written));
        SupportState read;
        ASSERT_TRUE (store.readState (read));
        EXPECT_EQ (read, written) << SupportStateStore::formatState (written);
    }

    EXPECT_FALSE (folder.getChildFile (juce::String (SupportStateStore::scheduleFileName) + ".tmp").exists())
        << "the atomic replace leaves no temporary file behind";
}

TEST_F (WindowsSupportFiles, aDueCardShowsOnceAndNotNowPostponesItByAWeek)
{
    SupportStateStore store (folder);
    ASSERT_TRUE (store.writeState (dueState()));

    ASSERT_TRUE (store.tryBeginShowing (now));
    EXPECT_TRUE (store.holdsVisibleLock());
    ASSERT_TRUE (store.recordResponse (now + 10, false));

    SupportState state;
    ASSERT_TRUE (store.readState (state));
    EXPECT_EQ (state.nextDueMs, now + 10 + week);
    EXPECT_EQ (state.lastSeenMs, now + 10);
}

TEST_F (WindowsSupportFiles, theLockExcludesEveryOtherHandleUntilItIsClosed)
{
    const auto file = folder.getChildFile (SupportStateStore::visibleLockName);

    auto first = openLockedFile (file);
    ASSERT_TRUE (first.isValid());
    EXPECT_FALSE (openLockedFile (file).isValid()) << "a second handle, even in the same process";

    first.close();
    auto second = openLockedFile (file);
    EXPECT_TRUE (second.isValid()) << "closing the handle released the lock";

    // Moving the handle keeps the lock; destroying the holder releases it.
    {
        auto moved = std::move (second);
        EXPECT_FALSE (openLockedFile (file).isValid());
    }

    EXPECT_TRUE (openLockedFile (file).isValid());
}

TEST_F (WindowsSupportFiles, aFolderOrAMissingParentIsNeverLocked)
{
    EXPECT_FALSE (openLockedFile (folder).isValid());
    EXPECT_FALSE (openLockedFile (folder.getChildFile ("missing").getChildFile ("x.lock")).isValid());
    EXPECT_FALSE (openLockedFile (juce::File()).isValid());
}

TEST_F (WindowsSupportFiles, twoProcessesRacingForTheCardHaveExactlyOneWinner)
{
    const juce::File contender (SUPPORT_RACE_CONTENDER_PATH);
    ASSERT_TRUE (contender.existsAsFile()) << contender.getFullPathName();

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        const auto shared = folder.getChildFile ("round" + juce::String (round));
        const auto go = folder.getChildFile ("go" + juce::String (round));
        const auto done = folder.getChildFile ("done" + juce::String (round));
        ASSERT_TRUE (shared.createDirectory());
        ASSERT_TRUE (SupportStateStore (shared).writeState (dueState()));

        juce::ChildProcess processes[2];
        juce::File results[2];

        for (int i = 0; i < 2; ++i)
        {
            results[i] = folder.getChildFile ("result" + juce::String (round) + "-" + juce::String (i));
            ASSERT_TRUE (processes[i].start (juce::StringArray { contender.getFullPathName(), shared.getFullPathName(),
                                                                 juce::String (now), go.getFullPathName(),
                                                                 results[i].getFullPathName(), done.getFullPathName() },
                                             0));
        }

        // Both are waiting; let them go at once.
        ASSERT_TRUE (go.create());

        for (int wait = 0; wait < 30000 && ! (results[0].existsAsFile() && results[1].existsAsFile()); ++wait)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        const auto answers = results[0].loadFileAsString() + results[1].loadFileAsString();
        EXPECT_TRUE (answers == "10" || answers == "01") << "answers: '" << answers << "'";

        // While the winner holds the card, no one else on the machine gets it.
        SupportStateStore here (shared);
        EXPECT_FALSE (here.tryBeginShowing (now + 1));

        ASSERT_TRUE (done.create());

        for (auto& process : processes)
        {
            EXPECT_TRUE (process.waitForProcessToFinish (60000));
            EXPECT_EQ (process.getExitCode(), 0u);
        }

        // The winner's process has ended, and with it its handle: the card is free again.
        EXPECT_TRUE (here.tryBeginShowing (now + 2)) << "the lock is released when its holder closes";
    }
}

TEST_F (WindowsSupportFiles, aSymbolicLinkInPlaceOfTheScheduleIsNeverWrittenThrough)
{
    const auto elsewhere = folder.getChildFile ("elsewhere.txt");
    const auto elsewhereText = SupportStateStore::formatState (dueState());
    ASSERT_TRUE (elsewhere.replaceWithText (elsewhereText, false, false, "\n"));

    const auto shared = folder.getChildFile ("Shared");
    ASSERT_TRUE (shared.createDirectory());
    const auto schedule = shared.getChildFile (SupportStateStore::scheduleFileName);

    if (! makeSymbolicLink (schedule, elsewhere))
        GTEST_SKIP() << "this system refused to create a symbolic link (error " << GetLastError() << ")";

    SupportStateStore store (shared);

    if (reportsReparsePoint (schedule))
    {
        // Seen as a link: never read, never replaced, and the card stays hidden.
        EXPECT_EQ (pathKind (schedule), PathKind::other);
        juce::MemoryBlock contents;
        EXPECT_FALSE (readSmallFile (schedule, SupportStateStore::maxFileBytes, contents));
        SupportState state;
        EXPECT_FALSE (store.readState (state));
        EXPECT_FALSE (store.tryBeginShowing (now)) << "a due schedule behind a link never shows the card";
        EXPECT_FALSE (store.writeState (dueState()));
    }
    else
    {
        // Not seen as a link (Wine): whatever is read through it, a write replaces the link
        // itself in one step and never the file it points to.
        SupportState postponed = dueState();
        postponed.nextDueMs = now + week;
        EXPECT_TRUE (store.writeState (postponed));
        EXPECT_EQ (pathKind (schedule), PathKind::regularFile);
    }

    EXPECT_EQ (elsewhere.loadFileAsString(), elsewhereText) << "the link's target is untouched";
}

TEST_F (WindowsSupportFiles, aSymbolicLinkInPlaceOfALockFileIsNeverLocked)
{
    const auto elsewhere = folder.getChildFile ("elsewhere.lock");
    ASSERT_TRUE (elsewhere.create());
    const auto lock = folder.getChildFile (SupportStateStore::stateLockName);

    if (! makeSymbolicLink (lock, elsewhere))
        GTEST_SKIP() << "this system refused to create a symbolic link (error " << GetLastError() << ")";

    if (! reportsReparsePoint (lock))
        GTEST_SKIP() << "this system does not report the symbolic link as a reparse point, so the "
                        "lock cannot tell it from a file (Wine 8 does not)";

    EXPECT_FALSE (openLockedFile (lock).isValid());
    EXPECT_TRUE (openLockedFile (elsewhere).isValid()) << "the target itself was not locked through the link";
}
