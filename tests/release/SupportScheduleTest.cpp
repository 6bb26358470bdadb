// The shared schedule as the store keeps it: first use, due, postponed, dismissed, a clock set
// back, and times at the edges of the 64-bit range.

#include "ReminderFixture.h"

#include <limits>

namespace remindertest
{
namespace
{
// Members are built in the order they are declared, so temp must stay first: folder is derived
// from it, and schedule from folder. Naming the folder does not create it, which lets tests check
// whether a store made it.
struct ScheduleTest : ::testing::Test
{
    TemporaryFolder temp;
    juce::File folder = temp.sharedFolder();
    juce::File schedule = folder.getChildFile ("support-v1.txt");
};

// The first look only starts the schedule, due a week later, so it returns false although it has
// written a file. The state lock's file stays on disk afterwards; a leftover .tmp file would mean
// the schedule was not moved into place.
TEST_F (ScheduleTest, FirstUseCreatesTheFolderAndFileAndShowsNothing)
{
    ASSERT_FALSE (folder.exists());
    SupportStateStore store (folder);

    EXPECT_FALSE (store.tryBeginShowing (someTime));
    EXPECT_FALSE (store.holdsVisibleLock());

    EXPECT_TRUE (folder.isDirectory());
    // 604800000 is 7 * 24 * 60 * 60 * 1000 ms. Written out here, the length of the wait is checked
    // without relying on the fixture's week.
    EXPECT_EQ (readBytes (schedule), scheduleText (someTime, someTime + 604800000, someTime, false));
    EXPECT_TRUE (folder.getChildFile ("support-state.lock").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("support-visible.lock").exists());
    EXPECT_FALSE (folder.getChildFile ("support-v1.txt.tmp").exists());
}

TEST_F (ScheduleTest, BeforeTheDueTimeOnlyTheLookIsRecorded)
{
    SupportStateStore store (folder);
    store.tryBeginShowing (someTime);

    // One millisecond short of due. The refused look still moves the last look forward to this
    // time, while the first-use and due times stay.
    EXPECT_FALSE (store.tryBeginShowing (someTime + week - 1));
    EXPECT_EQ (readBytes (schedule), scheduleText (someTime, someTime + week, someTime + week - 1, false));
}

TEST_F (ScheduleTest, AtTheDueTimeTheCardShowsAndHoldsTheVisibleLock)
{
    SupportStateStore store (folder);
    store.tryBeginShowing (someTime);

    // The due time itself counts as due, so the comparison must include equality.
    EXPECT_TRUE (store.tryBeginShowing (someTime + week));
    EXPECT_TRUE (store.holdsVisibleLock());
    EXPECT_EQ (stateIn (folder).lastSeenMs, someTime + week);

    // The same store never begins twice, and no other store can while this one shows.
    EXPECT_FALSE (store.tryBeginShowing (someTime + week + 1));
    // The temporary store opens the visible lock's file for itself, so it is refused even inside
    // the same process.
    EXPECT_FALSE (SupportStateStore (folder).tryBeginShowing (someTime + week + 2));
}

TEST_F (ScheduleTest, NotNowPostponesBySevenDaysFromTheAnswer)
{
    writeDueSchedule (folder);
    SupportStateStore store (folder);
    ASSERT_TRUE (store.tryBeginShowing (someTime + 5));

    // The card was due at someTime and went up 5 ms later, but the answer comes after 90000 ms.
    // The new due time must count from the answer, not from either of the earlier moments.
    const auto answeredAt = someTime + 90000;
    EXPECT_TRUE (store.recordResponse (answeredAt, false));
    EXPECT_EQ (readBytes (schedule), scheduleText (someTime - week, answeredAt + 604800000, answeredAt, false));

    // The next store can show only once this one has let go of the visible lock; otherwise the
    // last check would fail even at the due time.
    store.releaseVisibleLock();
    SupportStateStore next (folder);
    // This look stores answeredAt + week - 1 as the last look, so the following one, a millisecond
    // later, still moves forward in time and is allowed.
    EXPECT_FALSE (next.tryBeginShowing (answeredAt + week - 1));
    EXPECT_TRUE (next.tryBeginShowing (answeredAt + week));
}

TEST_F (ScheduleTest, DontShowAgainEndsTheScheduleForGood)
{
    writeDueSchedule (folder);
    SupportStateStore store (folder);
    ASSERT_TRUE (store.tryBeginShowing (someTime));

    EXPECT_TRUE (store.recordResponse (someTime + 10, true));
    // Dismissing sets the flag and the last look but leaves the due time at someTime. The schedule
    // therefore stays overdue, and only the flag keeps the card off.
    EXPECT_EQ (readBytes (schedule), scheduleText (someTime - week, someTime, someTime + 10, true));
    store.releaseVisibleLock();

    // Years later, still nothing, and the file stays as it is.
    const auto before = readBytes (schedule);
    // A look after a dismissal differs from one that is merely too early: it does not even record
    // the last look.
    EXPECT_FALSE (SupportStateStore (folder).tryBeginShowing (someTime + 500 * week));
    EXPECT_EQ (readBytes (schedule), before);
}

TEST_F (ScheduleTest, AnswersNeedTheVisibleLockAndAStoredSchedule)
{
    writeDueSchedule (folder);
    const auto before = readBytes (schedule);

    // This store never began showing, so it holds no visible lock. Both kinds of answer are
    // refused, although the stored schedule is valid and due.
    SupportStateStore notShowing (folder);
    EXPECT_FALSE (notShowing.recordResponse (someTime, false));
    EXPECT_FALSE (notShowing.recordResponse (someTime, true));
    EXPECT_EQ (readBytes (schedule), before);

    SupportStateStore showing (folder);
    ASSERT_TRUE (showing.tryBeginShowing (someTime));
    // The lock alone is not enough either. With the file gone while the card is up, an answer must
    // fail rather than create a new schedule.
    ASSERT_TRUE (schedule.deleteFile());
    EXPECT_FALSE (showing.recordResponse (someTime + 1, true));    // nothing initialised to answer
    EXPECT_FALSE (schedule.exists());
}

TEST_F (ScheduleTest, AnAnswerAfterAnotherInstanceDismissedIsAcceptedWithoutWriting)
{
    writeDueSchedule (folder);
    SupportStateStore store (folder);
    ASSERT_TRUE (store.tryBeginShowing (someTime));

    // Written straight to the file, because a second store could not take the visible lock to
    // record its own dismissal.
    writeBytes (schedule, scheduleText (someTime - week, someTime, someTime, true));
    const auto before = readBytes (schedule);

    // "Not now" returns true here because the schedule is already settled, but it must not replace
    // the dismissal with a new due time.
    EXPECT_TRUE (store.recordResponse (someTime + 1, false));
    EXPECT_EQ (readBytes (schedule), before);
}

TEST_F (ScheduleTest, AClockSetBackSuppressesTheCardAndLeavesTheFileUntouched)
{
    // Due a week ago, with a last look one second ahead of someTime: only the clock check can hold
    // the card back.
    writeBytes (schedule, scheduleText (someTime - 2 * week, someTime - week, someTime + 1000, false));
    const auto before = readBytes (schedule);

    SupportStateStore store (folder);
    EXPECT_FALSE (store.tryBeginShowing (someTime + 999));     // due, but before the last look
    EXPECT_FALSE (store.holdsVisibleLock());
    EXPECT_EQ (readBytes (schedule), before);

    // A time equal to the last look is accepted; only an earlier one counts as a clock set back.
    EXPECT_TRUE (store.tryBeginShowing (someTime + 1000));     // the clock has caught up
}

TEST_F (ScheduleTest, NotNowWithAClockSetBackWhileTheCardWasUpStoresNothing)
{
    writeDueSchedule (folder);
    SupportStateStore store (folder);
    ASSERT_TRUE (store.tryBeginShowing (someTime));
    const auto before = readBytes (schedule);

    // Showing stored someTime as the last look, so an answer one millisecond earlier is refused.
    // The visible lock survives the refusal, which is why the second answer below can still be
    // stored.
    EXPECT_FALSE (store.recordResponse (someTime - 1, false));
    EXPECT_EQ (readBytes (schedule), before);

    // "Don't show again" is stored whatever the clock says, without moving the last look back.
    EXPECT_TRUE (store.recordResponse (someTime - 1, true));
    EXPECT_EQ (readBytes (schedule), scheduleText (someTime - week, someTime, someTime, true));
}

TEST_F (ScheduleTest, TimesOutsideTheAcceptedRangeAreRefusedWithoutTouchingAnything)
{
    constexpr auto largest = std::numeric_limits<int64_t>::max();
    // The limit is the largest 64-bit value minus one week: 9223372036854775807 - 604800000. Up to
    // there, adding a week cannot overflow.
    EXPECT_EQ (SupportStateStore::latestAcceptedMs, 9223372036249975807);

    // Zero, negative times and everything above the limit are refused; the list takes the values
    // next to both edges and the extremes.
    for (const auto badTime : { int64_t { 0 }, int64_t { -1 }, std::numeric_limits<int64_t>::min(),
                                SupportStateStore::latestAcceptedMs + 1, largest })
    {
        SCOPED_TRACE (badTime);
        EXPECT_FALSE (SupportStateStore (folder).tryBeginShowing (badTime));
        // The folder is still missing, so the time must be checked before the store creates
        // anything.
        EXPECT_FALSE (folder.exists());
    }

    // The last accepted time still works, and its due time is exactly the largest value.
    SupportStateStore store (folder);
    EXPECT_FALSE (store.tryBeginShowing (SupportStateStore::latestAcceptedMs));
    EXPECT_EQ (stateIn (folder).nextDueMs, largest);

    const auto before = readBytes (schedule);
    // The same refusal with a schedule already on disk: the last look must not jump to the largest
    // value.
    EXPECT_FALSE (store.tryBeginShowing (largest));
    EXPECT_EQ (readBytes (schedule), before);
}

TEST_F (ScheduleTest, NotNowNearTheUpperLimitCannotOverflow)
{
    // The smallest accepted times, so the card is long overdue and the clock check passes.
    writeBytes (schedule, scheduleText (1, 1, 1, false));
    SupportStateStore store (folder);
    ASSERT_TRUE (store.tryBeginShowing (SupportStateStore::latestAcceptedMs));
    const auto before = readBytes (schedule);

    // One millisecond over the limit would push the new due time past the 64-bit range. The
    // refusal leaves the card answerable, and the limit itself then gives exactly the largest
    // value.
    EXPECT_FALSE (store.recordResponse (SupportStateStore::latestAcceptedMs + 1, false));
    EXPECT_EQ (readBytes (schedule), before);

    EXPECT_TRUE (store.recordResponse (SupportStateStore::latestAcceptedMs, false));
    EXPECT_EQ (stateIn (folder).nextDueMs, std::numeric_limits<int64_t>::max());
}

TEST_F (ScheduleTest, AFarFutureClockShowsAtMostOnceAndThenPostponesFromThere)
{
    writeDueSchedule (folder);
    const auto farFuture = int64_t { 32503680000000 };     // the year 3000
    SupportStateStore store (folder);
    ASSERT_TRUE (store.tryBeginShowing (farFuture));
    ASSERT_TRUE (store.recordResponse (farFuture, false));
    store.releaseVisibleLock();

    // Back to the real date: the last look is in the future, so the card stays off.
    EXPECT_FALSE (SupportStateStore (folder).tryBeginShowing (someTime + week));
    // The refused look must not pull the last look back to the real date, or the clock check would
    // stop working.
    EXPECT_EQ (stateIn (folder).lastSeenMs, farFuture);
}

TEST_F (ScheduleTest, WithoutAFolderNothingShowsAndNothingIsWritten)
{
    // A default juce::File has an empty path, so looking, writing and reading must each report
    // failure.
    SupportStateStore noFolder { juce::File() };
    EXPECT_FALSE (noFolder.tryBeginShowing (someTime));
    EXPECT_FALSE (noFolder.writeState ({ someTime, someTime, someTime, false }));

    SupportState state;
    EXPECT_FALSE (noFolder.readState (state));

    // A folder that cannot be created: a plain file sits where its parent should be.
    writeBytes (temp.get().getChildFile ("QUILLBOURNE"), "not a folder");
    EXPECT_FALSE (SupportStateStore (folder).tryBeginShowing (someTime));
    // The obstacle must survive: the store may not replace a plain file to make room for its
    // folder.
    EXPECT_EQ (readBytes (temp.get().getChildFile ("QUILLBOURNE")), "not a folder");
}

TEST_F (ScheduleTest, AMissingScheduleReadsAsNotInitialisedAndLeavesTheStateAlone)
{
    // Values that differ from one another and from zero, so that any field readState overwrites
    // shows up. It returns true because a missing schedule is a normal state, unlike the missing
    // folder path above, which is a failure.
    SupportState state { 5, 6, 7, true };
    EXPECT_TRUE (SupportStateStore (folder).readState (state));
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ (state, (SupportState { 5, 6, 7, true }));
}

TEST_F (ScheduleTest, WrittenStatesReadBackExactly)
{
    // No look has run to create the folder, so the test makes it before writing directly.
    folder.createDirectory();
    SupportStateStore store (folder);

    // The cases cover the smallest times, a dismissed state and the largest 64-bit values.
    for (const auto& state : { SupportState { 1, 1, 1, false },
                               SupportState { someTime, someTime + week, someTime + 3, true },
                               SupportState { 1, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(), false } })
    {
        ASSERT_TRUE (store.writeState (state));
        SupportState back;
        ASSERT_TRUE (store.readState (back));
        EXPECT_EQ (back, state);
    }
}
} // namespace
} // namespace remindertest
