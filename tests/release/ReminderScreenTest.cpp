// The reminder in real windows under Xvfb: it consults the schedule when its editor comes on
// screen, shows in at most one editor, answers through its buttons clicked with the mouse, and
// stays silent (touching no file) wherever nobody is looking at a plug-in window.

#include "ReminderFixture.h"

#include "release/UrlLauncher.h"

#include <limits>

namespace remindertest
{
namespace
{
using quillbourne::release::ScopedUrlLauncher;

// Each test gets a fresh processor, folder, clock and launcher. Member order matters: the
// reference, the folder and the schedule path are built from members above them, and the launcher
// writes to the list declared before it. Editors live in the test bodies, so they are gone before
// the processor they refer to.
struct ScreenTest : ::testing::Test
{
    std::unique_ptr<dune::DuneProcessor> vst3Processor = testsupport::makeProcessorAs (juce::AudioProcessor::wrapperType_VST3);
    dune::DuneProcessor& processor = *vst3Processor;
    TemporaryFolder temp;
    juce::File folder = temp.sharedFolder();
    juce::File schedule = folder.getChildFile ("support-v1.txt");
    ManualClock clock { someTime };
    std::vector<juce::URL> launched;
    // Answers every launch with success and keeps the URL, so no test opens a browser.
    ScopedUrlLauncher launcher { [this] (const juce::URL& url) { launched.push_back (url); return true; } };

    std::unique_ptr<CardEditor> makeEditor (juce::String url = "https://quillbourne.com/support")
    {
        return std::make_unique<CardEditor> (processor, environmentFor (folder, clock, std::move (url)));
    }
};

TEST_F (ScreenTest, FirstTimeOnScreenStartsTheScheduleWithoutShowing)
{
    // Guards the setup: with an undefined wrapper type no card would appear and no schedule would
    // be written.
    ASSERT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_VST3);
    auto editor = makeEditor();
    EXPECT_FALSE (folder.exists());     // attached, but not on screen yet

    testsupport::showOnDesktop (*editor);
    EXPECT_TRUE (editor->reminder.isEligible());
    EXPECT_FALSE (editor->reminder.isVisible());
    // The first look writes the present time as first and last seen and sets the due time one week
    // later.
    EXPECT_EQ (readBytes (schedule), scheduleText (someTime, someTime + week, someTime, false));
}

TEST_F (ScreenTest, ADueScheduleShowsTheCardOnTopOfTheEditor)
{
    // The due time equals the clock's time, so this also shows that a card is due at that very
    // millisecond and not only after it.
    writeDueSchedule (folder);
    auto editor = makeEditor();
    juce::Component laterChild;
    editor->addAndMakeVisible (laterChild);     // added after the reminder, as overlays may be

    testsupport::showOnDesktop (*editor);
    auto& reminder = editor->reminder;
    ASSERT_TRUE (reminder.isVisible());
    EXPECT_TRUE (reminder.isShowing());
    EXPECT_TRUE (reminder.holdsVisibleLock());
    // The later child was in front of the reminder until now, so showing the card must have
    // brought it forward again.
    EXPECT_EQ (editor->getIndexOfChildComponent (&reminder), editor->getNumChildComponents() - 1);
    EXPECT_EQ (reminder.getBounds(), juce::Rectangle<int> (468, 598, 418, 104));
    EXPECT_EQ (reminder.dontShowAgainButton.getButtonText(), "Don't show again");
    // The schedule was written with a last look one week earlier; reading the present time proves
    // that showing the card updates it.
    EXPECT_EQ (stateIn (folder).lastSeenMs, someTime);

    // The card is what the window finds under the pointer there.
    const auto centre = editor->getLocalPoint (&reminder.notNowButton, reminder.notNowButton.getLocalBounds().getCentre());
    // With the card at (468, 598), the button at (183, 66) and its centre at (43, 14), the point
    // tested is (694, 678) in the editor.
    EXPECT_EQ (editor->getComponentAt (centre), &reminder.notNowButton);
}

TEST_F (ScreenTest, NotNowAndCloseHideTheCardAndPostponeBySevenDays)
{
    for (const auto useClose : { false, true })
    {
        SCOPED_TRACE (useClose ? "X" : "Not now");
        // Written anew in each pass, because the click in the first pass postponed the schedule.
        writeDueSchedule (folder);
        auto editor = makeEditor();
        testsupport::showOnDesktop (*editor);
        ASSERT_TRUE (editor->reminder.isVisible());

        // Moves the clock between showing and clicking, so the check below can tell that the week
        // counts from the click: the due time becomes 1700604812345, not 1700604800000.
        clock.now = someTime + 12345;
        auto& button = useClose ? editor->reminder.closeButton : editor->reminder.notNowButton;
        testsupport::click (button);

        EXPECT_FALSE (editor->reminder.isVisible());
        EXPECT_FALSE (editor->reminder.holdsVisibleLock());
        EXPECT_FALSE (button.hasKeyboardFocus (false));     // the click took no focus
        EXPECT_EQ (readBytes (schedule), scheduleText (someTime - week, someTime + 12345 + 604800000, someTime + 12345, false));
        EXPECT_TRUE (launched.empty());
        clock.now = someTime;
    }
}

TEST_F (ScreenTest, SupportOpensTheSupportPageAndPostpones)
{
    writeDueSchedule (folder);
    // A URL other than the default shows that the page opened is the one from the environment.
    auto editor = makeEditor ("https://example.org/support-page");
    testsupport::showOnDesktop (*editor);
    ASSERT_TRUE (editor->reminder.isVisible());

    testsupport::click (editor->reminder.supportButton);

    ASSERT_EQ (launched.size(), 1u);
    EXPECT_EQ (launched.front().toString (false), "https://example.org/support-page");
    EXPECT_FALSE (editor->reminder.isVisible());
    EXPECT_EQ (stateIn (folder).nextDueMs, someTime + week);
}

TEST_F (ScreenTest, DontShowAgainEndsItAcrossEditors)
{
    writeDueSchedule (folder);
    auto editor = makeEditor();
    testsupport::showOnDesktop (*editor);
    ASSERT_TRUE (editor->reminder.isVisible());

    testsupport::click (editor->reminder.dontShowAgainButton);
    EXPECT_FALSE (editor->reminder.isVisible());
    EXPECT_TRUE (stateIn (folder).dismissed);
    // Closing the first editor means the later one can't be kept silent by a card still held
    // elsewhere, only by the stored dismissal.
    editor.reset();

    // Far beyond any postponed due time, so a mere "Not now" would have let the card return.
    clock.now = someTime + 50 * week;
    auto later = makeEditor();
    testsupport::showOnDesktop (*later);
    EXPECT_FALSE (later->reminder.isVisible());
}

TEST_F (ScreenTest, AFailedDontShowAgainSaysSoKeepsTheCardAndRetries)
{
    writeDueSchedule (folder);
    auto editor = makeEditor();
    testsupport::showOnDesktop (*editor);
    auto& reminder = editor->reminder;
    ASSERT_TRUE (reminder.isVisible());
    // Read after the card is up, because showing it has already updated the last look in the file.
    const auto before = readBytes (schedule);

    // Root ignores permission bits; a folder where the new contents must go stops any writer.
    const auto blocker = folder.getChildFile ("support-v1.txt.tmp");
    // Put in place only now: an earlier blocker would also stop the write that happens when the
    // card is shown.
    ASSERT_TRUE (blocker.createDirectory());

    testsupport::click (reminder.dontShowAgainButton);
    EXPECT_EQ (reminder.dontShowAgainButton.getButtonText(), "Could not save");
    EXPECT_TRUE (reminder.isVisible());
    // The card is still up, so it must keep its lock, or a second editor could show another one.
    EXPECT_TRUE (reminder.holdsVisibleLock());
    EXPECT_EQ (readBytes (schedule), before);

    testsupport::click (reminder.dontShowAgainButton);      // still failing: still up
    EXPECT_TRUE (reminder.isVisible());

    ASSERT_TRUE (blocker.deleteRecursively());
    testsupport::click (reminder.dontShowAgainButton);
    EXPECT_FALSE (reminder.isVisible());
    EXPECT_FALSE (reminder.holdsVisibleLock());
    EXPECT_TRUE (stateIn (folder).dismissed);
}

// The opposite choice to a failed "Don't show again": the card goes away although the postponement
// couldn't be saved. The schedule stays due, as the unchanged bytes show.
TEST_F (ScreenTest, AFailedNotNowStillHidesTheCardAndLeavesTheSchedule)
{
    writeDueSchedule (folder);
    auto editor = makeEditor();
    testsupport::showOnDesktop (*editor);
    ASSERT_TRUE (editor->reminder.isVisible());
    const auto before = readBytes (schedule);
    ASSERT_TRUE (folder.getChildFile ("support-v1.txt.tmp").createDirectory());

    testsupport::click (editor->reminder.notNowButton);
    EXPECT_FALSE (editor->reminder.isVisible());
    EXPECT_FALSE (editor->reminder.holdsVisibleLock());
    EXPECT_EQ (readBytes (schedule), before);
}

//==============================================================================
TEST_F (ScreenTest, TwoEditorsInOneProcessShowOneCardAndTheOtherWaitsForItsNextTimeOnScreen)
{
    writeDueSchedule (folder);
    auto first = makeEditor();
    auto second = makeEditor();
    // The windows stand side by side: the first ends at x = 940, the second starts at 980, so
    // neither covers the other's buttons.
    testsupport::showOnDesktop (*first, { 40, 40 });
    testsupport::showOnDesktop (*second, { 980, 40 });

    ASSERT_TRUE (first->reminder.isVisible());
    ASSERT_FALSE (second->reminder.isVisible());
    EXPECT_TRUE (second->reminder.isEligible());

    // The click at this time moves the due time to exactly the value the clock is set to further
    // down.
    clock.now = someTime + 100;
    testsupport::click (first->reminder.notNowButton);
    EXPECT_FALSE (first->reminder.isVisible());
    EXPECT_FALSE (second->reminder.isVisible());     // the card is free, but nothing re-evaluates

    // A week later the second editor is still on screen: still nothing until it comes back.
    clock.now = someTime + 100 + week;
    second->setVisible (false);
    EXPECT_FALSE (second->reminder.isEligible());
    // Becoming visible again is what makes the second editor consult the schedule, which is now
    // due.
    second->setVisible (true);
    EXPECT_TRUE (second->reminder.isVisible());

    // The first editor coming back meanwhile finds the card taken.
    first->setVisible (false);
    first->setVisible (true);
    EXPECT_FALSE (first->reminder.isVisible());
}

TEST_F (ScreenTest, ManyRoundsOfTwoEditorsAlwaysGiveExactlyOneCard)
{
    // There is no schedule yet when the two windows first open, so that only starts one; the cards
    // come from the rounds below.
    auto first = makeEditor();
    auto second = makeEditor();
    testsupport::showOnDesktop (*first, { 40, 40 });
    testsupport::showOnDesktop (*second, { 980, 40 });

    for (int round = 0; round < 40; ++round)
    {
        // Both editors leave the screen first, which frees the card of the previous round and
        // makes each of them look at the schedule again when it returns.
        first->setVisible (false);
        second->setVisible (false);
        // Due at the current time, which replaces whatever the last round left in the file.
        writeDueSchedule (folder, clock.now);

        // Alternate who comes first.
        auto& a = (round % 2 == 0) ? *first : *second;
        auto& b = (round % 2 == 0) ? *second : *first;
        // setVisible takes effect at once, with no messages pumped between, so the first editor
        // has the card before the second one asks.
        a.setVisible (true);
        b.setVisible (true);

        ASSERT_TRUE (a.reminder.isVisible()) << "round " << round;
        ASSERT_FALSE (b.reminder.isVisible()) << "round " << round;
        clock.now += 1000;
    }
}

TEST_F (ScreenTest, ClosingTheEditorWithTheCardFreesItForOthers)
{
    writeDueSchedule (folder);
    auto first = makeEditor();
    testsupport::showOnDesktop (*first);
    ASSERT_TRUE (first->reminder.isVisible());

    first.reset();
    // A separate store on the same folder plays the part of another plug-in instance.
    SupportStateStore other (folder);
    // No button was clicked, so the schedule is still due, and with the editor gone nothing holds
    // the card any more.
    EXPECT_TRUE (other.tryBeginShowing (someTime + 1));
}

//==============================================================================
TEST_F (ScreenTest, LeavingTheScreenHidesTheCardAndReleasesIt)
{
    writeDueSchedule (folder);
    auto editor = makeEditor();
    testsupport::showOnDesktop (*editor);
    ASSERT_TRUE (editor->reminder.isVisible());

    editor->setTopLeftPosition (-5000, -5000);      // off every display
    EXPECT_FALSE (editor->reminder.isEligible());
    EXPECT_FALSE (editor->reminder.isVisible());

    // Nothing was recorded and the card is free: another instance may take it now.
    SupportStateStore other (folder);
    EXPECT_TRUE (other.tryBeginShowing (someTime));

    editor->setTopLeftPosition (60, 60);
    // Eligible only means being on screen. The other store holds the card, so this editor stays
    // without one.
    EXPECT_TRUE (editor->reminder.isEligible());
    EXPECT_FALSE (editor->reminder.isVisible());

    // Once the other card is gone, the next time on screen shows it here again.
    other.releaseVisibleLock();
    // Releasing the lock alone changes nothing here; the editor has to leave the screen and come
    // back to try again.
    editor->setTopLeftPosition (-5000, 60);
    editor->setTopLeftPosition (60, 60);
    EXPECT_TRUE (editor->reminder.isVisible());
}

TEST_F (ScreenTest, AHostWrapperHidingOrMovingTheEditorCountsAsLeavingTheScreen)
{
    writeDueSchedule (folder);
    auto editor = makeEditor();
    // Declared after the editor and therefore destroyed before it. That is harmless, as a
    // component does not delete its children, and the editor has been taken out by then anyway.
    juce::Component hostWindow;
    hostWindow.setSize (900, 716);
    hostWindow.addAndMakeVisible (*editor);
    testsupport::showOnDesktop (hostWindow);
    ASSERT_TRUE (editor->reminder.isVisible());

    // Only the parent is hidden; the editor's own visible flag stays set, so the reminder has to
    // notice changes further up.
    hostWindow.setVisible (false);
    EXPECT_FALSE (editor->reminder.isVisible());
    EXPECT_FALSE (editor->reminder.holdsVisibleLock());

    hostWindow.setVisible (true);
    // Hiding the window postponed nothing, so the schedule is still due and the card returns.
    EXPECT_TRUE (editor->reminder.isVisible());

    // The editor keeps its position inside the host window, and only its place on the screen
    // changes.
    hostWindow.setTopLeftPosition (-3000, 40);
    EXPECT_FALSE (editor->reminder.isVisible());

    editor->getParentComponent()->removeChildComponent (editor.get());
    EXPECT_FALSE (editor->reminder.isEligible());
}

// One situation in which the card must stay away: an optional change to the fixture, then the way
// the editor is brought up.
struct SilentCase
{
    const char* why;
    std::function<void (ScreenTest&, CardEditor&)> prepare;     // before the editor is shown
    std::function<void (CardEditor&)> show;
};

// ScreenTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface. It is an index into the table inside the test.
class SilentWhereNobodyLooks : public ScreenTest,
                               public ::testing::WithParamInterface<int>
{
};

TEST_P (SilentWhereNobodyLooks, NoCardAndNoFileTouched)
{
    const auto defaultShow = [] (CardEditor& e) { testsupport::showOnDesktop (e); };
    // The clock rows set a time the stored schedule can't be judged by. Its last look is someTime
    // - week, so one row is a single millisecond too early and zero is far too early, while at the
    // 64-bit limit adding a week would overflow.
    const SilentCase cases[] = {
        { "hidden editor", nullptr, [] (CardEditor& e) { e.addToDesktop (0); testsupport::drainMessages(); } },
        { "off every display", nullptr, [] (CardEditor& e) { testsupport::showOnDesktop (e, { -4000, -4000 }); } },
        { "no window at all", nullptr, [] (CardEditor& e) { e.setVisible (true); } },
        { "offline rendering", [] (ScreenTest& t, CardEditor&) { t.processor.setNonRealtime (true); }, defaultShow },
        { "clock before the last look", [] (ScreenTest& t, CardEditor&) { t.clock.now = someTime - week - 1; }, defaultShow },
        { "clock at the 64-bit limit", [] (ScreenTest& t, CardEditor&) { t.clock.now = std::numeric_limits<int64_t>::max(); }, defaultShow },
        { "clock at zero", [] (ScreenTest& t, CardEditor&) { t.clock.now = 0; }, defaultShow },
    };
    const auto& c = cases[GetParam()];
    SCOPED_TRACE (c.why);

    writeDueSchedule (folder);
    const auto before = readBytes (schedule);
    auto editor = makeEditor();

    // A row without preparation holds an empty function, and calling that would throw.
    if (c.prepare != nullptr)
        c.prepare (*this, *editor);

    c.show (*editor);
    EXPECT_FALSE (editor->reminder.isVisible());
    EXPECT_FALSE (editor->reminder.holdsVisibleLock());
    EXPECT_EQ (readBytes (schedule), before);
    // The schedule is due in each row, so the absent lock file shows that the reminder gave up
    // before trying to take the card.
    EXPECT_FALSE (folder.getChildFile ("support-visible.lock").exists());
    processor.setNonRealtime (false);
}

// The range excludes its end and gives 0 to 6, one index per row. A row added to the table is not
// run until this number grows with it.
INSTANTIATE_TEST_SUITE_P (Reminder, SilentWhereNobodyLooks, ::testing::Range (0, 7));

TEST_F (ScreenTest, OutsideAPluginWrapperOrWithoutASupportPageNothingIsEvenCreated)
{
    {
        auto bare = testsupport::makeProcessorAs (juce::AudioProcessor::wrapperType_Undefined);
        ASSERT_EQ (bare->wrapperType, juce::AudioProcessor::wrapperType_Undefined);
        CardEditor editor (*bare, environmentFor (folder, clock));
        testsupport::showOnDesktop (editor);
        // Being on screen is judged apart from the wrapper type, so the editor counts as eligible
        // and still gets no card.
        EXPECT_TRUE (editor.reminder.isEligible());
        EXPECT_FALSE (editor.reminder.isVisible());
    }

    {
        auto editor = makeEditor ("");
        testsupport::showOnDesktop (*editor);
        EXPECT_FALSE (editor->reminder.isVisible());
    }

    {
        // Not a plug-in editor at all.
        juce::Component plain;
        plain.setSize (900, 716);
        // The reminder accepts any component as its parent, but here it finds no processor to ask
        // for a wrapper type.
        Reminder reminder (environmentFor (folder, clock));
        reminder.attachTo (plain);
        testsupport::showOnDesktop (plain);
        EXPECT_FALSE (reminder.isVisible());
    }

    // One check covers all three blocks, because none of them may have created the folder, let
    // alone a schedule.
    EXPECT_FALSE (folder.exists());
}

TEST_F (ScreenTest, WithoutASharedFolderNothingShows)
{
    // A default-constructed File has an empty path and stands for having no folder.
    Reminder::Environment noFolder { [] { return juce::File(); }, clock.wallClock(), "https://quillbourne.com/support" };
    CardEditor editor (processor, noFolder);
    testsupport::showOnDesktop (editor);
    EXPECT_TRUE (editor.reminder.isEligible());
    EXPECT_FALSE (editor.reminder.isVisible());
}
} // namespace
} // namespace remindertest
