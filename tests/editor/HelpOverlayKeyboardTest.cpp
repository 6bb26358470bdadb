/*
 * Pins down which keys switch tabs, which close the overlay, which are passed on, and where the
 * focus goes. Apart from one test on a bare overlay, the tests start with tab 0 selected and the
 * focus on the overlay itself, because what an arrow does depends on the focused component. They
 * then press keys and read back the selected tab, the focused component and the keys that arrived
 * at the canvas. A press returns true when something in the window consumed it, so the tests can
 * tell a handled key from one that merely had no effect.
 */
#include "HelpOverlayFixture.h"

#include "release/ReleaseSettings.h"

using helptest::OpenOverlay;
using juce::KeyPress;
using juce::ModifierKeys;

namespace
{
class HelpOverlayKeys : public OpenOverlay
{
protected:
    // Looks at all four buttons and not just the index, so a toggle left on at the previous tab is
    // caught. Only the selected tab may want the focus, which makes the whole tab row a single
    // stop for the Tab key.
    void expectSelected (int tab)
    {
        EXPECT_EQ (overlay.getCurrentTab(), tab);

        for (int k = 0; k < 4; ++k)
        {
            auto& button = helptest::tabButton (overlay, k);
            EXPECT_EQ (button.getToggleState(), k == tab) << "tab " << k;
            EXPECT_EQ (button.getWantsKeyboardFocus(), k == tab) << "tab " << k;
        }
    }
};

TEST (HelpOverlayTabs, SelectTabClampsToTheFourTabs)
{
    dune::HelpOverlay overlay (helptest::Palette::accent);
    EXPECT_EQ (overlay.getCurrentTab(), 0);
    EXPECT_FALSE (overlay.isVisible());

    // Out-of-range requests go to the nearest end: -1 gives 0 and 7 gives 3, and the int limits
    // must do the same. The last pair shows that a valid index still works after a clamped one.
    const std::vector<std::pair<int, int>> requestedAndSelected {
        { -1, 0 }, { 7, 3 }, { 2, 2 }, { std::numeric_limits<int>::min(), 0 }, { std::numeric_limits<int>::max(), 3 }, { 1, 1 }
    };

    for (const auto& [requested, selected] : requestedAndSelected)
    {
        overlay.selectTab (requested);
        EXPECT_EQ (overlay.getCurrentTab(), selected) << "selectTab (" << requested << ")";
        EXPECT_TRUE (helptest::tabButton (overlay, selected).getToggleState());
        // The text's accessible title is built from the selected tab's caption, so it has to
        // change with every selection.
        EXPECT_EQ (helptest::contentOf (overlay).getTitle(),
                   helptest::tabButton (overlay, selected).getButtonText() + " help content");
    }
}

TEST_F (HelpOverlayKeys, OpeningFocusesTheOverlay)
{
    EXPECT_TRUE (overlay.isShowing());
    EXPECT_EQ (focused(), &overlay);
    expectSelected (0);
}

TEST_F (HelpOverlayKeys, ArrowsWrapAroundAndHomeEndJump)
{
    // Each step goes on from the tab and focus the one before left. The first arrow is pressed
    // with the overlay focused, the later keys on a tab button. The repeated End and Home show
    // that a key is consumed even when the tab stays the same.
    struct Step { int key; int expectedTab; };
    const std::vector<Step> steps {
        { KeyPress::leftKey, 3 },  // GUIDE wraps to ABOUT
        { KeyPress::rightKey, 0 }, // ABOUT wraps to GUIDE
        { KeyPress::rightKey, 1 },
        { KeyPress::rightKey, 2 },
        { KeyPress::leftKey, 1 },
        { KeyPress::endKey, 3 },
        { KeyPress::endKey, 3 },
        { KeyPress::homeKey, 0 },
        { KeyPress::homeKey, 0 },
    };

    for (const auto& step : steps)
    {
        EXPECT_TRUE (press (step.key)) << "key " << step.key;
        expectSelected (step.expectedTab);
        EXPECT_EQ (focused(), &helptest::tabButton (overlay, step.expectedTab)) << "the new tab takes focus";
    }

    EXPECT_TRUE (canvas.keysReachingCanvas.empty());
}

TEST_F (HelpOverlayKeys, ModifiedArrowsAreLeftForOthers)
{
    // From tab 1 each of the four keys would visibly move if its modifier were ignored: right to
    // 2, left and Home to 0, End to 3.
    press (KeyPress::rightKey); // focus now on the CONTROLS tab
    ASSERT_EQ (focused(), &helptest::tabButton (overlay, 1));

    for (auto mods : { ModifierKeys::shiftModifier, ModifierKeys::ctrlModifier, ModifierKeys::altModifier })
    {
        for (auto key : { KeyPress::rightKey, KeyPress::leftKey, KeyPress::homeKey, KeyPress::endKey })
        {
            // Emptied before each press, so that the count of 1 below belongs to this key alone.
            canvas.keysReachingCanvas.clear();
            EXPECT_FALSE (press (key, ModifierKeys (mods))) << "key " << key << " mods " << mods;
            expectSelected (1);
            ASSERT_EQ (canvas.keysReachingCanvas.size(), 1u) << "an unused key travels on to the editor";
        }
    }

    EXPECT_TRUE (overlay.isVisible());
}

TEST_F (HelpOverlayKeys, OtherKeysAreNotConsumed)
{
    // The cast gives the braced list a single element type, int, like the KeyPress codes.
    for (auto key : { (int) 'a', KeyPress::upKey, KeyPress::downKey, KeyPress::pageDownKey, KeyPress::F1Key })
    {
        EXPECT_FALSE (press (key)) << "key " << key;
        expectSelected (0);
    }
}

TEST_F (HelpOverlayKeys, EscapeClosesFromTheTabsAndTheOverlay)
{
    EXPECT_TRUE (press (KeyPress::escapeKey));
    EXPECT_FALSE (overlay.isVisible());

    // Opening puts the focus back on the overlay; the arrow then goes from tab 2 to tab 3 and
    // takes it along, so this Escape is pressed on a tab button.
    open (2);
    press (KeyPress::rightKey);
    ASSERT_EQ (focused(), &helptest::tabButton (overlay, 3));
    EXPECT_TRUE (press (KeyPress::escapeKey));
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getCurrentTab(), 3) << "hiding keeps the tab";
}

TEST_F (HelpOverlayKeys, EscapeWithAModifierDoesNotClose)
{
    EXPECT_FALSE (press (KeyPress::escapeKey, ModifierKeys::shiftModifier));
    EXPECT_TRUE (overlay.isVisible());
}

TEST_F (HelpOverlayKeys, InTheTextArrowsMoveTheCaretAndEscapeStillCloses)
{
    auto& content = helptest::contentOf (overlay);
    content.grabKeyboardFocus();
    ASSERT_EQ (focused(), &content);
    ASSERT_EQ (content.getCaretPosition(), 0);

    // Two presses take the caret from 0 to 2, so the text gets these keys ahead of the tab
    // switching.
    press (KeyPress::rightKey);
    press (KeyPress::rightKey);
    EXPECT_EQ (content.getCaretPosition(), 2);
    press (KeyPress::endKey);
    press (KeyPress::homeKey);
    press (KeyPress::leftKey);
    EXPECT_EQ (overlay.getCurrentTab(), 0) << "keys in the text never switch tabs";
    EXPECT_EQ (focused(), &content);

    EXPECT_TRUE (press (KeyPress::escapeKey));
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (HelpOverlayKeys, EscapeClosesFromTheButtons)
{
    for (const auto& caption : { juce::String ("CLOSE"), quillbourne::release::websiteDomain() })
    {
        // Escape hides the overlay at the end of each round, so the next button needs it opened
        // again.
        open (0);
        auto* button = helptest::findButton (overlay, caption);
        ASSERT_NE (button, nullptr) << caption;
        button->grabKeyboardFocus();
        ASSERT_EQ (focused(), button);

        press (KeyPress::rightKey);
        EXPECT_EQ (overlay.getCurrentTab(), 0) << "arrows act only on the tab bar";
        EXPECT_TRUE (press (KeyPress::escapeKey)) << caption;
        EXPECT_FALSE (overlay.isVisible()) << caption;
    }
}

TEST_F (HelpOverlayKeys, TabRunsSelectedTabTextLinkCloseAndStaysInside)
{
    press (KeyPress::rightKey); // CONTROLS selected and focused
    auto& content = helptest::contentOf (overlay);
    auto* website = helptest::findById (overlay, "help.website");
    auto* close = helptest::findButton (overlay, "CLOSE");

    // The selected tab's button stands for the whole row. After CLOSE the order wraps round to it
    // instead of leaving the overlay.
    const std::vector<juce::Component*> forwards { &content, website, close, &helptest::tabButton (overlay, 1), &content };

    for (auto* expected : forwards)
    {
        EXPECT_TRUE (press (KeyPress::tabKey));
        EXPECT_EQ (focused(), expected) << (focused() != nullptr ? focused()->getComponentID() : "nothing");
    }

    // Starts from the text, where the forward run ended, so the second step wraps from the tab
    // button back to CLOSE.
    const std::vector<juce::Component*> backwards { &helptest::tabButton (overlay, 1), close, website };

    for (auto* expected : backwards)
    {
        EXPECT_TRUE (press (KeyPress::tabKey, ModifierKeys::shiftModifier));
        EXPECT_EQ (focused(), expected);
    }

    EXPECT_FALSE (canvas.controlUnderneath.hasKeyboardFocus (false));
}

TEST_F (HelpOverlayKeys, OnAboutTheLinkIsNoFocusStop)
{
    // End selects tab 3 and focuses its button, which makes the text the next stop.
    press (KeyPress::endKey);
    auto& content = helptest::contentOf (overlay);
    auto* close = helptest::findButton (overlay, "CLOSE");

    press (KeyPress::tabKey);
    EXPECT_EQ (focused(), &content);
    press (KeyPress::tabKey);
    EXPECT_EQ (focused(), close) << "the hidden link is skipped";
}

TEST_F (HelpOverlayKeys, ClickingATabSelectsItAndMovesFocusOntoIt)
{
    clickOn (helptest::tabButton (overlay, 2));
    expectSelected (2);
    EXPECT_EQ (focused(), &helptest::tabButton (overlay, 2));

    clickOn (helptest::tabButton (overlay, 2)); // a selected tab stays selected
    expectSelected (2);

    // Arrows carry on from the clicked tab, 2 to 3.
    EXPECT_TRUE (press (KeyPress::rightKey));
    expectSelected (3);
}

} // namespace
