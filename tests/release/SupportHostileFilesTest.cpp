// Files that are not what the schedule expects: links, folders and pipes in place of its files,
// a write that cannot complete, a write interrupted by a crash, and a missing home folder. The
// card stays off (or the save reports failure), nothing blocks, and nothing outside the shared
// folder is ever touched.

#include "ReminderFixture.h"

#include <csignal>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace remindertest
{
namespace
{
using quillbourne::release::replaceFileContents;
using quillbourne::release::sharedSupportFolder;

bool isSymbolicLink (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

void makeLink (const juce::File& link, const juce::File& target)
{
    link.getParentDirectory().createDirectory();
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
}

struct HostileFilesTest : ::testing::Test
{
    TemporaryFolder temp;
    juce::File folder = temp.sharedFolder();
    juce::File schedule = folder.getChildFile ("support-v1.txt");
    juce::File stateLock = folder.getChildFile ("support-state.lock");
    juce::File visibleLock = folder.getChildFile ("support-visible.lock");
    juce::File elsewhere = temp.get().getChildFile ("elsewhere.txt");   // must never change

    const std::string elsewhereBytes = scheduleText (someTime - week, someTime, someTime - week, false);

    void SetUp() override { writeBytes (elsewhere, elsewhereBytes); }

    void expectElsewhereUntouched()
    {
        EXPECT_EQ (readBytes (elsewhere), elsewhereBytes);
        EXPECT_TRUE (openLockedFileSucceeds (elsewhere)) << "a lock was left on the linked file";
    }

    static bool openLockedFileSucceeds (const juce::File& file)
    {
        // A regular file that nobody holds can be locked.
        return quillbourne::release::openLockedFile (file).isValid();
    }
};

TEST_F (HostileFilesTest, ALinkedScheduleIsNeitherReadNorReplaced)
{
    makeLink (schedule, elsewhere);     // the linked file holds a schedule that is due

    SupportStateStore store (folder);
    SupportState state;
    EXPECT_FALSE (store.readState (state));
    EXPECT_FALSE (store.tryBeginShowing (someTime + week));
    EXPECT_FALSE (store.writeState ({ someTime, someTime, someTime, true }));

    EXPECT_TRUE (isSymbolicLink (schedule));
    expectElsewhereUntouched();
}

TEST_F (HostileFilesTest, ADanglingLinkedScheduleCreatesNothingAtItsTarget)
{
    const auto missing = temp.get().getChildFile ("never-created.txt");
    makeLink (schedule, missing);

    EXPECT_FALSE (SupportStateStore (folder).tryBeginShowing (someTime));
    EXPECT_FALSE (missing.exists());
    EXPECT_TRUE (isSymbolicLink (schedule));
}

TEST_F (HostileFilesTest, LinkedLockFilesAreRefusedAndTheirTargetsUntouched)
{
    for (const auto& lock : { stateLock, visibleLock })
    {
        SCOPED_TRACE (lock.getFileName());
        TemporaryFolder round;
        const auto roundFolder = round.sharedFolder();
        const auto roundLock = roundFolder.getChildFile (lock.getFileName());
        writeDueSchedule (roundFolder);
        const auto before = readBytes (roundFolder.getChildFile ("support-v1.txt"));
        makeLink (roundLock, elsewhere);

        SupportStateStore store (roundFolder);
        EXPECT_FALSE (store.tryBeginShowing (someTime));
        EXPECT_FALSE (store.holdsVisibleLock());
        EXPECT_EQ (readBytes (roundFolder.getChildFile ("support-v1.txt")), before);
        EXPECT_TRUE (isSymbolicLink (roundLock));
        expectElsewhereUntouched();
    }

    // A dangling link does not create its target either.
    const auto missing = temp.get().getChildFile ("never-created.lock");
    makeLink (stateLock, missing);
    EXPECT_FALSE (SupportStateStore (folder).tryBeginShowing (someTime));
    EXPECT_FALSE (missing.exists());
}

TEST_F (HostileFilesTest, FoldersAndPipesInPlaceOfTheFilesNeverBlockOrShow)
{
    for (const auto* name : { "support-v1.txt", "support-state.lock", "support-visible.lock" })
    {
        for (const auto asPipe : { false, true })
        {
            SCOPED_TRACE (juce::String (name) + (asPipe ? " as a pipe" : " as a folder"));
            TemporaryFolder round;
            const auto roundFolder = round.sharedFolder();
            writeDueSchedule (roundFolder);
            const auto entry = roundFolder.getChildFile (name);
            entry.deleteFile();

            if (asPipe)
                ASSERT_EQ (::mkfifo (entry.getFullPathName().toRawUTF8(), 0644), 0);
            else
                ASSERT_TRUE (entry.createDirectory());

            EXPECT_FALSE (SupportStateStore (roundFolder).tryBeginShowing (someTime));

            if (entry != roundFolder.getChildFile ("support-v1.txt"))
                EXPECT_EQ (stateIn (roundFolder), (SupportState { someTime - week, someTime, someTime - week, false }));

            EXPECT_EQ (asPipe, ! entry.isDirectory() && entry.exists());
        }
    }
}

TEST_F (HostileFilesTest, ALinkedTemporaryFileIsReplacedNotFollowed)
{
    writeDueSchedule (folder);
    makeLink (folder.getChildFile ("support-v1.txt.tmp"), elsewhere);

    SupportStateStore store (folder);
    EXPECT_TRUE (store.tryBeginShowing (someTime + 3));
    EXPECT_EQ (stateIn (folder).lastSeenMs, someTime + 3);
    EXPECT_FALSE (folder.getChildFile ("support-v1.txt.tmp").exists());
    EXPECT_FALSE (isSymbolicLink (schedule));
    EXPECT_EQ (readBytes (elsewhere), elsewhereBytes);
}

TEST_F (HostileFilesTest, AWriteThatCannotCompleteLeavesTheScheduleAndShowsNothing)
{
    // Permission bits do not stop root: a folder where the new contents must be written does.
    writeDueSchedule (folder);
    const auto before = readBytes (schedule);
    ASSERT_TRUE (folder.getChildFile ("support-v1.txt.tmp").createDirectory());

    SupportStateStore store (folder);
    EXPECT_FALSE (store.writeState ({ someTime, someTime, someTime, true }));
    EXPECT_FALSE (store.tryBeginShowing (someTime));    // the look cannot be recorded: no card
    EXPECT_FALSE (store.holdsVisibleLock());
    EXPECT_EQ (readBytes (schedule), before);

    // Another instance can still take the card once the obstacle is gone.
    ASSERT_TRUE (folder.getChildFile ("support-v1.txt.tmp").deleteRecursively());
    EXPECT_TRUE (SupportStateStore (folder).tryBeginShowing (someTime));
}

TEST_F (HostileFilesTest, AFailedAnswerKeepsTheVisibleLockSoThatItCanBeRetried)
{
    writeDueSchedule (folder);
    SupportStateStore store (folder);
    ASSERT_TRUE (store.tryBeginShowing (someTime));
    const auto before = readBytes (schedule);

    const auto blocker = folder.getChildFile ("support-v1.txt.tmp");
    ASSERT_TRUE (blocker.createDirectory());
    EXPECT_FALSE (store.recordResponse (someTime + 1, true));
    EXPECT_TRUE (store.holdsVisibleLock());
    EXPECT_EQ (readBytes (schedule), before);

    ASSERT_TRUE (blocker.deleteRecursively());
    EXPECT_TRUE (store.recordResponse (someTime + 2, true));
    EXPECT_TRUE (stateIn (folder).dismissed);
}

TEST_F (HostileFilesTest, AWriteKilledBeforeTheReplaceLeavesThePreviousSchedule)
{
    writeDueSchedule (folder);
    const auto before = readBytes (schedule);
    const auto temporary = folder.getChildFile ("support-v1.txt.tmp");
    const auto newText = SupportStateStore::formatState ({ someTime, someTime + week, someTime + 9, true });

    // The child writes the new schedule and dies the moment before it would replace the old one.
    const auto child = ::fork();

    if (child == 0)
    {
        replaceFileContents (schedule, temporary, newText.toRawUTF8(), newText.getNumBytesAsUTF8(),
                             [] { ::kill (::getpid(), SIGKILL); });
        ::_exit (0);
    }

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL) << "the child was not stopped at the replace";

    EXPECT_EQ (readBytes (schedule), before);
    EXPECT_EQ (readBytes (temporary), newText.toStdString());    // it really got that far

    // The previous schedule is what every instance reads, and the next write reuses the leftover.
    SupportStateStore store (folder);
    EXPECT_EQ (stateIn (folder), (SupportState { someTime - week, someTime, someTime - week, false }));
    EXPECT_TRUE (store.tryBeginShowing (someTime + 4));
    EXPECT_EQ (stateIn (folder).lastSeenMs, someTime + 4);
    EXPECT_FALSE (temporary.exists());
}

//==============================================================================
/** Points HOME somewhere else for one test: JUCE finds the application-data folder through it. */
class ScopedHome
{
public:
    explicit ScopedHome (const juce::String& home)
    {
        if (const auto* old = std::getenv ("HOME"))
            previous = old;

        ::setenv ("HOME", home.toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        if (previous.has_value())
            ::setenv ("HOME", previous->c_str(), 1);
        else
            ::unsetenv ("HOME");
    }

private:
    std::optional<std::string> previous;
};

TEST (SharedSupportFolder, LiesInTheApplicationDataFolderOnlyWhenThatExists)
{
    TemporaryFolder home;

    {
        ScopedHome scoped (home.get().getFullPathName());
        EXPECT_EQ (sharedSupportFolder(), juce::File());     // no ~/.config yet

        ASSERT_TRUE (home.get().getChildFile (".config").createDirectory());
        EXPECT_EQ (sharedSupportFolder(), home.get().getChildFile (".config/QUILLBOURNE/Shared"));
        EXPECT_FALSE (sharedSupportFolder().exists());          // created only when written
    }

    {
        ScopedHome missing (home.get().getChildFile ("no-such-user").getFullPathName());
        EXPECT_EQ (sharedSupportFolder(), juce::File());
        EXPECT_FALSE (SupportStateStore (sharedSupportFolder()).tryBeginShowing (someTime));
        EXPECT_FALSE (home.get().getChildFile ("no-such-user").exists());
    }
}
} // namespace
} // namespace remindertest
