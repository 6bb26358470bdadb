/*
 * Checks the about panel's texts, layout, button actions and choice of format name. Plain tests
 * build the panel alone and read its children by component ID; the on-screen fixture puts it in a
 * real window and clicks it, with a recording launcher in place of the system one so that URLs are
 * captured and not opened. The editor tests place the panel under editors of different wrapper
 * types and look at the format it reports. The last test starts this same program again without a
 * usable display to see how copying fails.
 */
#include "AboutPanelFixture.h"

#include "release/BugReport.h"
#include "release/ClipboardText.h"
#include "release/InfoText.h"
#include "release/ReleaseSettings.h"

#include <cstdlib>

namespace release = quillbourne::release;
using abouttest::child;
using abouttest::infoOf;
using abouttest::statusOf;
using quillbourne::release::AboutActions;

namespace
{
// Serves both as the text a new panel must show and as the value that the click cases reset to, so
// a case expecting it proves that the action left the status alone.
const juce::String initialStatus = "Full functionality, offline. Take your sound higher.";

// Returns the whole text when it holds no line break.
juce::String firstLine (const juce::String& text)
{
    return text.upToFirstOccurrenceOf ("\n", false, false);
}

// Built from the framework's own version macros, so the expected text follows a framework upgrade
// without an edit here.
juce::String licencesStatus()
{
    // The version of the framework this test program (and so the module code in it) was built with.
    return "Built with JUCE v" + juce::String (JUCE_MAJOR_VERSION) + "." + juce::String (JUCE_MINOR_VERSION) + "."
         + juce::String (JUCE_BUILDNUMBER) + ". See the About text and the Third-Party Notices in the download.";
}

//==============================================================================
TEST (AboutActions, StartsWithItsTextsCaptionsAndTitles)
{
    AboutActions panel;

    EXPECT_EQ (statusOf (panel), initialStatus);
    EXPECT_EQ (infoOf (panel), release::makeInfoText (juce::AudioProcessor::wrapperType_Undefined));
    // The literal pins what the comparison with makeInfoText() cannot, since the panel and that
    // function could be wrong together. The version and the architecture are spelled out, so a new
    // version number or another CPU target needs changes here and in the other literals.
    EXPECT_EQ (firstLine (infoOf (panel)), "Dune 1.1.0  |  Format unavailable  |  x86_64");

    const std::pair<const char*, juce::String> captions[] = {
        { "release.feedback",    "Feedback & Report a Bug" },
        { "release.copy-report", "Copy bug report" },
        { "release.email",       release::supportEmailAddress() },
        { "release.manual",      "User manual" },
        { "release.licenses",    "Third-party licenses" },
        { "release.website",     "Website" },
        { "release.support",     "Support QUILLBOURNE" },
    };

    for (const auto& [id, caption] : captions)
    {
        auto& button = child<juce::TextButton> (panel, id);
        EXPECT_EQ (button.getButtonText(), caption) << id;
        EXPECT_TRUE (button.isVisible()) << id;

        // The email button is the exception: its caption is the address itself, while its title
        // says what a click does. That title is checked separately below.
        if (juce::String (id) != "release.email")
            EXPECT_EQ (button.getTitle(), caption) << id;
    }

    auto& email = child<juce::TextButton> (panel, "release.email");
    EXPECT_EQ (email.getTitle(), "Copy support email address");
    EXPECT_EQ (email.getTooltip(), "Copy support email address");

    // Both flags start as the opposite of what is expected, so a call that left them untouched
    // would fail. Clicks between the buttons must pass through the panel while the buttons still
    // receive theirs.
    bool clicksOnPanel = true, clicksOnChildren = false;
    panel.getInterceptsMouseClicks (clicksOnPanel, clicksOnChildren);
    EXPECT_FALSE (clicksOnPanel);
    EXPECT_TRUE (clicksOnChildren);

    EXPECT_EQ (child<juce::Label> (panel, "release.status").getFont().getHeight(), 12.0f);
    EXPECT_EQ (child<juce::Label> (panel, "release.info").getMinimumHorizontalScale(), 0.8f);
}

// Worked through: the copy button starts at 238 + 2 = 240 and is 145 - 4 = 141 wide, and the
// second button row starts at 51 + 28 + 1 = 80. The info and status labels fill their rows without
// an inset, so the status begins at 51 + 28 + 28 = 107.
TEST (AboutActions, LayoutOfTheHelpOverlayStrip)
{
    AboutActions panel;
    panel.setSize (612, 132);

    // Rows 51 / 28 / 28 / 25; first-row cells 238 / 145 / 229; second-row cells 153 each; every
    // button 2 in from its cell's sides and 1 from its top and bottom.
    const std::pair<const char*, juce::Rectangle<int>> expected[] = {
        { "release.info",        { 0, 0, 612, 51 } },
        { "release.feedback",    { 2, 52, 234, 26 } },
        { "release.copy-report", { 240, 52, 141, 26 } },
        { "release.email",       { 385, 52, 225, 26 } },
        { "release.manual",      { 2, 80, 149, 26 } },
        { "release.licenses",    { 155, 80, 149, 26 } },
        { "release.website",     { 308, 80, 149, 26 } },
        { "release.support",     { 461, 80, 149, 26 } },
        { "release.status",      { 0, 107, 612, 25 } },
    };

    for (const auto& [id, bounds] : expected)
        EXPECT_EQ (panel.findChildWithID (id)->getBounds(), bounds) << id;
}

TEST (AboutActions, QuarterRemainderStaysEmptyAtTheRight)
{
    AboutActions panel;
    panel.setSize (615, 132);   // quarters of 153, 3 left over

    // The four cells cover 4 * 153 = 612 units, so the last button still ends at 461 + 149 = 610
    // as in a 612-wide panel. The email button differs: its cell takes whatever is left of the
    // first row, so it stays 2 units from the real right edge.
    EXPECT_EQ (panel.findChildWithID ("release.manual")->getBounds(), juce::Rectangle<int> (2, 80, 149, 26));
    EXPECT_EQ (panel.findChildWithID ("release.support")->getBounds(), juce::Rectangle<int> (461, 80, 149, 26));
    EXPECT_EQ (panel.findChildWithID ("release.email")->getBounds().getRight(), 615 - 2);
}

TEST (AboutActions, CrampedSizesNeverGoNegative)
{
    // The sizes cover an empty panel, widths too small for the button insets, heights that end
    // inside the first row (40 of 51) or the second (60, where that row would end at 79), and one
    // with far more height than the rows need.
    const juce::Point<int> sizes[] = { { 0, 0 }, { 3, 1 }, { 612, 40 }, { 612, 60 }, { 5, 132 }, { 612, 2000 } };

    for (const auto size : sizes)
    {
        AboutActions panel;
        panel.setSize (size.x, size.y);
        // Tracks the lowest bottom edge among the children that have any area, which must not pass
        // the panel's height.
        int usedHeight = 0;

        for (auto* part : panel.getChildren())
        {
            const auto bounds = part->getBounds();
            EXPECT_GE (bounds.getWidth(), 0) << part->getComponentID() << " at " << size.toString();
            EXPECT_GE (bounds.getHeight(), 0) << part->getComponentID() << " at " << size.toString();

            // A button in a row squeezed to nothing keeps its cell's 1-unit top inset: empty,
            // so it shows nothing wherever it sits.
            if (! bounds.isEmpty())
            {
                EXPECT_LE (bounds.getRight(), size.x) << part->getComponentID() << " at " << size.toString();
                usedHeight = juce::jmax (usedHeight, bounds.getBottom());
            }
        }

        EXPECT_LE (usedHeight, size.y) << size.toString();
    }

    // Surplus height goes to the status label alone: the rows above it keep their 107 units and it
    // takes the other 1893.
    AboutActions tallPanel;
    tallPanel.setSize (612, 2000);
    EXPECT_EQ (tallPanel.findChildWithID ("release.status")->getBounds(), juce::Rectangle<int> (0, 107, 612, 2000 - 107));
}

//==============================================================================
/** The panel in a window on the screen, clicked with real mouse events. */
class AboutActionsOnScreen : public ::testing::Test
{
protected:
    // A failed assertion here stops the test body from running, so no click is sent to a panel
    // that is not showing. The window has the size used in the layout test, which gives every
    // button a clickable area.
    void SetUp() override
    {
        ASSERT_TRUE (testsupport::hasDisplay()) << "these tests need a display (run them under Xvfb)";

        window.setSize (612, 132);
        panel.setBounds (window.getLocalBounds());
        window.addAndMakeVisible (panel);
        testsupport::showOnDesktop (window, { 40, 40 });
        ASSERT_TRUE (panel.isShowing());
    }

    void clickButton (const char* componentId)
    {
        testsupport::click (child<juce::TextButton> (panel, componentId));
    }

    // `panel` is declared after `window` and so destroyed first, which lets it detach from a
    // parent that still exists.
    juce::Component window;
    AboutActions panel;
};

TEST_F (AboutActionsOnScreen, EveryButtonReportsItsOutcome)
{
    const auto base = release::websiteBaseUrl();
    // The fixture's window is a plain component and not a plugin editor, hence the undefined
    // wrapper type in the expected mail.
    const auto feedbackUrl = release::makeFeedbackMailUrl (juce::AudioProcessor::wrapperType_Undefined);
    const auto mailHint = "If your mail app does not open, choose Copy bug report.";
    const auto manualHint = "See the Guide here or the PDF in your download.";

    struct Case
    {
        const char* button;
        bool launchSucceeds;
        juce::String expectedStatus;
        juce::String expectedUrl;      // empty: nothing may be launched
    };

    // Feedback and licences show the same message whether or not the launch works, and the manual
    // shows its hint only on failure. Website and support leave the status as it was even when the
    // launch fails. The URL is expected in the failing cases too, because the launcher records it
    // before answering.
    const Case cases[] = {
        { "release.feedback",    true,  mailHint,                                   feedbackUrl },
        { "release.feedback",    false, mailHint,                                   feedbackUrl },
        { "release.copy-report", true,  "Report copied. Review it before sending.", {} },
        { "release.email",       true,  "Support email address copied.",            {} },
        { "release.manual",      true,  initialStatus,                              base + "/manuals/dune/#version-1.1.0" },
        { "release.manual",      false, manualHint,                                 base + "/manuals/dune/#version-1.1.0" },
        { "release.licenses",    true,  licencesStatus(),                           base + "/legal/third-party/" },
        { "release.licenses",    false, licencesStatus(),                           base + "/legal/third-party/" },
        { "release.website",     false, initialStatus,                              base },
        { "release.support",     false, initialStatus,                              base + "/support" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.button) + (c.launchSucceeds ? ", launch succeeds" : ", launch fails"));

        // Each case starts from the panel's first sentence, as a freshly opened ABOUT tab.
        child<juce::Label> (panel, "release.status").setText (initialStatus, juce::dontSendNotification);
        // A new launcher for each case starts with an empty list, so the URLs checked below come
        // from this click alone. It has to exist before the click, or the system launcher would be
        // used.
        abouttest::RecordingLauncher launcher (c.launchSucceeds);

        clickButton (c.button);

        EXPECT_EQ (statusOf (panel), c.expectedStatus);

        if (c.expectedUrl.isEmpty())
            EXPECT_TRUE (launcher.urls.isEmpty()) << launcher.urls.joinIntoString (" ");
        else
            EXPECT_EQ (launcher.urls, juce::StringArray (c.expectedUrl));
    }
}

// The launcher answers success here, so website, support and manual leave the copy message
// standing. Those three clicks also account for the three recorded URLs, as neither copy action
// launches anything.
TEST_F (AboutActionsOnScreen, StatusKeepsTheLastMessageUntilAnotherActionReplacesIt)
{
    abouttest::RecordingLauncher launcher;

    clickButton ("release.copy-report");
    clickButton ("release.website");
    clickButton ("release.support");
    clickButton ("release.manual");
    EXPECT_EQ (statusOf (panel), "Report copied. Review it before sending.");

    clickButton ("release.email");
    EXPECT_EQ (statusOf (panel), "Support email address copied.");
    EXPECT_EQ (launcher.urls.size(), 3);
}

TEST_F (AboutActionsOnScreen, FeedbackMailCarriesTheEncodedSubjectAndReport)
{
    abouttest::RecordingLauncher launcher;
    clickButton ("release.feedback");

    ASSERT_EQ (launcher.urls.size(), 1);
    const auto& url = launcher.urls[0];

    // The prefix is written out in encoded form, not built with the code under test. The dash in
    // the subject must appear as its three UTF-8 bytes and each line break as a CR LF pair.
    EXPECT_TRUE (url.startsWith ("mailto:" + release::supportEmailAddress()
                                 + "?subject=%5BQUILLBOURNE%5D%20Dune%201.1.0%20%E2%80%93%20Feedback%20%2F%20Bug%20report"
                                   "&body=Plugin%3A%20Dune%0D%0A")) << url;
    EXPECT_TRUE (url.contains ("%0D%0APlugin%20format%3A%20Format%20unavailable%0D%0A")) << url;
    EXPECT_TRUE (url.endsWith ("Actual%20behaviour%3A%0D%0A")) << url;
    // Spaces have to be %20: a plus sign is literal in a mailto link and would show up in the
    // mail. Raw line breaks must not survive either.
    EXPECT_FALSE (url.containsAnyOf (" +\r\n"));
}

TEST_F (AboutActionsOnScreen, CopyButtonsPutExactTextsOnTheClipboard)
{
    // Replaces whatever an earlier test copied, so an old report still on the clipboard cannot
    // satisfy the checks below.
    juce::SystemClipboard::copyTextToClipboard ("something else");

    clickButton ("release.copy-report");
    const auto report = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_EQ (report, release::makeBugReport (juce::AudioProcessor::wrapperType_Undefined));
    // Only the start and end are compared as literals, since the operating system line between
    // them depends on the machine.
    EXPECT_TRUE (report.startsWith ("Plugin: Dune\r\nVersion/build: 1.1.0\r\nOperating system: "));
    EXPECT_TRUE (report.endsWith ("\r\nExpected behaviour:\r\nActual behaviour:\r\n"));

    clickButton ("release.email");
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), release::supportEmailAddress());
}

TEST_F (AboutActionsOnScreen, VeryLongTextsCopyAndShow)
{
    // A megabyte of text goes onto the clipboard and reads back whole.
    const auto longText = juce::String::repeatedString (juce::String::fromUTF8 ("Dune \xe2\x80\x93 "), 150'000);
    // Each repeat is 7 characters but 9 bytes in UTF-8, so the text has 1,050,000 characters in
    // 1,350,000 bytes. A transfer sized by characters would cut it short.
    EXPECT_TRUE (release::copyTextToClipboard (longText));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), longText);

    // A status far wider than the strip is still shown and paints without trouble.
    auto& status = child<juce::Label> (panel, "release.status");
    status.setText (longText, juce::dontSendNotification);
    // Taking a snapshot paints the panel right here, without waiting for the window's next
    // repaint.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
    EXPECT_EQ (image.getWidth(), 612);

    // After the oversized status, an ordinary action must still work and replace it.
    abouttest::RecordingLauncher launcher;
    clickButton ("release.copy-report");
    EXPECT_EQ (statusOf (panel), "Report copied. Review it before sending.");
}

//==============================================================================
TEST (AboutActionsInEditor, FormatFollowsTheEditorItSitsIn)
{
    auto processor = testsupport::makeProcessorAs (juce::AudioProcessor::wrapperType_VST3);
    ASSERT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_VST3);

    // Declared before the overlay and the panel, so the editor outlives both, and the processor
    // outlives the editor.
    abouttest::PlainEditor editor (*processor);
    juce::Component overlay;     // stands for the help overlay between the editor and the panel
    AboutActions panel;

    // Built before it is inside the editor, as the help overlay builds it.
    overlay.addAndMakeVisible (panel);
    // With no editor among its ancestors, the panel has no wrapper type to take over.
    EXPECT_EQ (panel.hostWrapperType(), juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ (firstLine (infoOf (panel)), "Dune 1.1.0  |  Format unavailable  |  x86_64");

    // The panel's direct parent stays the same here and only a higher ancestor changes, so its
    // text has to follow changes anywhere up the hierarchy, not just its own insertion.
    editor.addAndMakeVisible (overlay);
    EXPECT_EQ (panel.hostWrapperType(), juce::AudioProcessor::wrapperType_VST3);
    EXPECT_EQ (firstLine (infoOf (panel)), "Dune 1.1.0  |  VST3  |  x86_64");
    EXPECT_EQ (infoOf (panel), release::makeInfoText (juce::AudioProcessor::wrapperType_VST3));

    // The panel stays in the overlay but loses the editor above it, and must drop the VST3 label
    // again.
    editor.removeChildComponent (&overlay);
    EXPECT_EQ (firstLine (infoOf (panel)), "Dune 1.1.0  |  Format unavailable  |  x86_64");
}

// The VST case separates two results: hostWrapperType() still returns the exact type, while the
// info text has no name for it and falls back to "Format unavailable".
TEST (AboutActionsInEditor, TheStandaloneAppShowsStandaloneOtherWrappersFormatUnavailable)
{
    const std::pair<juce::AudioProcessor::WrapperType, const char*> cases[] = {
        { juce::AudioProcessor::wrapperType_Standalone, "Dune 1.1.0  |  Standalone  |  x86_64" },
        { juce::AudioProcessor::wrapperType_VST,        "Dune 1.1.0  |  Format unavailable  |  x86_64" },
    };

    for (const auto& [type, expected] : cases)
    {
        auto processor = testsupport::makeProcessorAs (type);
        abouttest::PlainEditor editor (*processor);
        AboutActions panel;
        editor.addAndMakeVisible (panel);

        EXPECT_EQ (panel.hostWrapperType(), type);
        EXPECT_EQ (firstLine (infoOf (panel)), expected);
    }
}

TEST (AboutActionsInEditor, ClicksInsideAVst3EditorReportVst3)
{
    ASSERT_TRUE (testsupport::hasDisplay());

    auto processor = testsupport::makeProcessorAs (juce::AudioProcessor::wrapperType_VST3);
    abouttest::PlainEditor editor (*processor);
    AboutActions panel;
    // Ends at 652 by 232, inside the editor's 700 by 300, so the buttons lie in the visible area
    // for the mouse clicks.
    panel.setBounds (40, 100, 612, 132);
    editor.addAndMakeVisible (panel);
    testsupport::showOnDesktop (editor, { 40, 40 });

    abouttest::RecordingLauncher launcher;
    testsupport::click (child<juce::TextButton> (panel, "release.copy-report"));
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().contains ("\r\nPlugin format: VST3\r\n"));

    // The list must hold exactly this one URL, which also shows that the copy click before it
    // launched nothing.
    testsupport::click (child<juce::TextButton> (panel, "release.feedback"));
    EXPECT_EQ (launcher.urls, juce::StringArray (release::makeFeedbackMailUrl (juce::AudioProcessor::wrapperType_VST3)));
    EXPECT_TRUE (launcher.urls[0].contains ("%0D%0APlugin%20format%3A%20VST3%0D%0A"));
}

//==============================================================================
// Without a display there is no clipboard to reach (a host running headless): the copy actions
// must say so instead of claiming success, and must not crash. The test re-runs itself in a
// child process pointed at a display that does not exist, because this process already has its
// display connection. (With DISPLAY unset the framework would try ":0", which may be a real one.)
TEST (AboutActionsWithoutDisplay, CopyActionsReportThatNothingWasCopied)
{
    // The variable tells the two roles apart: the first process finds it missing, starts the
    // child, judges its result and returns; the child finds it set and goes on to the real checks
    // below.
    if (std::getenv ("ABOUT_TESTS_WITHOUT_DISPLAY") == nullptr)
    {
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        juce::ChildProcess headless;
        // Passing the variables through env changes them for the child alone, and the filter
        // limits it to this one test.
        ASSERT_TRUE (headless.start (juce::StringArray { "/usr/bin/env", "ABOUT_TESTS_WITHOUT_DISPLAY=1",
                                                         "DISPLAY=unix:4095", self,
                                                         "--gtest_filter=AboutActionsWithoutDisplay.*" }));

        // Output is read to its end before waiting: a child blocked on a full pipe would never
        // exit.
        const auto output = headless.readAllProcessOutput();
        ASSERT_TRUE (headless.waitForProcessToFinish (60'000)) << output;
        // An exit code of 0 is not enough, because a run whose filter matches no test also returns
        // it; the summary line proves that one test ran and passed.
        EXPECT_EQ (headless.getExitCode(), 0u) << output;
        EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test.")) << output;
        return;
    }

    // From here on this is the child process. If it did reach a display, the failure messages
    // below would not be put to the test.
    ASSERT_FALSE (testsupport::hasDisplay());

    AboutActions panel;
    panel.setSize (612, 132);
    abouttest::RecordingLauncher launcher;

    EXPECT_FALSE (release::copyTextToClipboard ("anything"));

    // There is no window to send mouse events to, so the click is triggered in code.
    // triggerClick() only posts a message, and the status changes once the message loop has run.
    child<juce::TextButton> (panel, "release.copy-report").triggerClick();
    testsupport::pumpMessages (20);
    EXPECT_EQ (statusOf (panel), "Could not copy the report. Choose Feedback & Report a Bug instead.");

    child<juce::TextButton> (panel, "release.email").triggerClick();
    testsupport::pumpMessages (20);
    // The failure message contains the address itself, so the user can still read it when copying
    // does not work.
    EXPECT_EQ (statusOf (panel), "Could not copy. The support address is " + release::supportEmailAddress() + ".");

    // A failed copy must not fall back to opening the mail app by itself.
    EXPECT_TRUE (launcher.urls.isEmpty());
}
} // namespace
