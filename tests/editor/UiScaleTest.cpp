// The UI scale fitted to real displays. Each case runs on an X server of its own whose screen
// size the test's CTest entry sets (see CMakeLists.txt); the first check makes sure of it.

#include "EditorTestSupport.h"

namespace
{
juce::Rectangle<int> mainUserArea()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

struct UiScaleOnDisplay : EditorFixture
{
    void expectScreen (int width, int height)
    {
        ASSERT_EQ (mainUserArea(), juce::Rectangle<int> (0, 0, width, height))
            << "this case needs its own " << width << " x " << height << " screen (see tests/editor/CMakeLists.txt)";
    }
};
} // namespace

TEST_F (UiScaleOnDisplay, FitsTheStoredScaleToTheDisplay)
{
    expectScreen (1000, 800);
    processor.setUiScale (1.25f);

    auto& e = openEditor();

    // min (800 / 716, 1000 / 900) = 1.111…
    EXPECT_FLOAT_EQ (e.getUiScale(), 1000.0f / 900.0f);
    EXPECT_EQ (e.getWidth(), 1000);
    EXPECT_EQ (e.getHeight(), 796);
    EXPECT_FLOAT_EQ (processor.getUiScale(), 1000.0f / 900.0f);
    EXPECT_EQ (e.scaledContent.getTransform().mat00, e.getUiScale());
}

TEST_F (UiScaleOnDisplay, AdvancedPanelShrinksTheScaleAndClosingKeepsIt)
{
    expectScreen (1366, 700);
    processor.setUiScale (1.0f);
    auto& e = openEditor();
    testsupport::showOnDesktop (e);

    // Closed, the 716-pixel canvas already needs 700 / 716.
    EXPECT_NEAR (e.getUiScale(), 700.0f / 716.0f, 1.0e-5f);

    testsupport::click (e.advancedButton);
    ASSERT_TRUE (e.isAdvancedOpen());
    EXPECT_NEAR (e.getUiScale(), 700.0f / 852.0f, 1.0e-5f);   // 0.82
    EXPECT_EQ (e.getHeight(), 700);
    EXPECT_EQ (e.getWidth(), juce::roundToInt (900.0f * 700.0f / 852.0f));

    testsupport::click (e.advancedButton);
    ASSERT_FALSE (e.isAdvancedOpen());
    EXPECT_NEAR (e.getUiScale(), 700.0f / 852.0f, 1.0e-5f);
    EXPECT_EQ (e.getHeight(), juce::roundToInt (716.0f * 700.0f / 852.0f));
    EXPECT_NEAR (processor.getUiScale(), 700.0f / 852.0f, 1.0e-5f);
}

TEST_F (UiScaleOnDisplay, RequestsAreClampedToTheScaleRange)
{
    expectScreen (3840, 2160);
    auto& e = openEditor();

    const struct { float requested, expected; } cases[] = {
        { 3.0f, 2.0f }, { 0.5f, 0.75f }, { 1.5f, 1.5f }, { 2.0f, 2.0f }, { 0.75f, 0.75f },
        { std::numeric_limits<float>::quiet_NaN(), 1.0f }, { 0.0f, 0.75f }, { 7.0f, 2.0f }, { -1.0f, 0.75f },
        { std::numeric_limits<float>::infinity(), 1.0f },
    };

    for (const auto& c : cases)
    {
        e.applyUiScale (c.requested);
        EXPECT_FLOAT_EQ (e.getUiScale(), c.expected) << "requested " << c.requested;
        EXPECT_FLOAT_EQ (processor.getUiScale(), c.expected) << "requested " << c.requested;
        EXPECT_EQ (e.getWidth(), juce::roundToInt (900.0f * c.expected));
        EXPECT_EQ (e.getHeight(), juce::roundToInt (716.0f * c.expected));
        // The canvas itself never changes: the scale is one transform on the container.
        EXPECT_EQ (e.scaledContent.getBounds(), juce::Rectangle<int> (0, 0, 900, 716));
    }
}

TEST_F (UiScaleOnDisplay, LargestSizeIsFittedToTheDisplayHeight)
{
    expectScreen (1920, 1080);
    auto& e = openEditor();
    testsupport::showOnDesktop (e);

    e.applyUiScale (2.0f);

    EXPECT_NEAR (e.getUiScale(), 1080.0f / 716.0f, 1.0e-5f);   // 1.508…
    EXPECT_EQ (e.getHeight(), 1080);
    EXPECT_NEAR (processor.getUiScale(), 1080.0f / 716.0f, 1.0e-5f);
}

TEST_F (UiScaleOnDisplay, HoverBubbleKeepsItsTextSizeAtScaleTwo)
{
    expectScreen (3840, 2160);
    auto& e = openEditor();
    testsupport::showOnDesktop (e);

    const auto atScale = [&] (float scale) {
        e.applyUiScale (scale);
        EXPECT_FLOAT_EQ (e.getUiScale(), scale);
        const auto m = e.getLocalPoint (&e.invertButton, e.invertButton.getLocalBounds().getCentre());
        e.infoBubble->setText ({});
        e.updateHoverHelp (true, m);
        EXPECT_TRUE (e.infoBubble->isVisible());
        return e.infoBubble->getBounds().withZeroOrigin();
    };

    const auto atOne = atScale (1.0f);
    const auto atTwo = atScale (2.0f);
    EXPECT_EQ (atOne, atTwo);     // the controls doubled, the bubble did not
    EXPECT_TRUE (e.infoBubble->getTransform().isIdentity());
}

TEST_F (UiScaleOnDisplay, DisplayTooSmallGetsTheSmallestScale)
{
    expectScreen (640, 480);
    processor.setUiScale (1.5f);
    auto& e = openEditor();

    // 480 / 716 is below the smallest scale: the window takes the smallest, 0.75, and overhangs
    // the display as little as it can.
    EXPECT_FLOAT_EQ (e.getUiScale(), 0.75f);
    EXPECT_EQ (e.getWidth(), 675);
    EXPECT_EQ (e.getHeight(), 537);

    e.applyUiScale (2.0f);
    EXPECT_FLOAT_EQ (e.getUiScale(), 0.75f);
    EXPECT_EQ (e.getHeight(), 537);
}
