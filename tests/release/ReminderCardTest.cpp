// The card itself: where it sits in the editor, how its buttons are laid out, what it says and
// how it is painted. None of these tests puts a window on screen, so none of them can show a
// card or touch a schedule.

#include "ReminderFixture.h"

namespace remindertest
{
namespace
{
TEST (ReminderCard, CornerBoundsKeepAFourteenPixelMarginAndAtMost418By104)
{
    struct Case { int width, height; juce::Rectangle<int> expected; };
    const Case cases[] = {
        { 900, 716, { 468, 598, 418, 104 } },     // the editor at 100 %
        { 300, 100, { 14, 14, 272, 72 } },        // smaller than the card: it shrinks
        { 1800, 1432, { 1368, 1314, 418, 104 } }, // at 200 % the card keeps its size
        { 446, 132, { 14, 14, 418, 104 } },       // exactly fits
        { 28, 28, { 14, 14, 0, 0 } },
        { 0, 0, { -14, -14, 0, 0 } },             // no size: an empty card, never negative sizes
    };

    for (const auto& c : cases)
        EXPECT_EQ (Reminder::cornerBounds (c.width, c.height), c.expected) << c.width << " x " << c.height;
}

TEST (ReminderCard, AttachingMakesItAHiddenTopChildThatFollowsTheEditorsSize)
{
    dune::DuneProcessor processor;
    ManualClock clock { someTime };
    TemporaryFolder temp;
    juce::Component earlierChild;

    struct Editor : juce::AudioProcessorEditor
    {
        Editor (juce::AudioProcessor& p, Reminder::Environment e, juce::Component& child)
            : juce::AudioProcessorEditor (p), reminder (std::move (e))
        {
            addAndMakeVisible (child);
            setSize (900, 716);
            reminder.attachTo (*this);
        }

        Reminder reminder;
    } editor (processor, environmentFor (temp.sharedFolder(), clock), earlierChild);

    auto& reminder = editor.reminder;
    EXPECT_EQ (reminder.getParentComponent(), &editor);
    EXPECT_EQ (editor.getIndexOfChildComponent (&reminder), editor.getNumChildComponents() - 1);
    EXPECT_FALSE (reminder.isVisible());
    EXPECT_EQ (reminder.getBounds(), juce::Rectangle<int> (468, 598, 418, 104));

    editor.setSize (300, 100);
    EXPECT_EQ (reminder.getBounds(), juce::Rectangle<int> (14, 14, 272, 72));

    // Off screen the whole time: nothing decided, nothing written.
    EXPECT_FALSE (reminder.isEligible());
    EXPECT_FALSE (temp.sharedFolder().exists());
}

TEST (ReminderCard, ButtonsSitInTheBottomRowWithTheCloseButtonTopRight)
{
    Reminder reminder;
    reminder.setSize (418, 104);

    // Inner area (10, 10, 398, 84); bottom row 28 high split 43 % / 40 % of the rest / the rest,
    // each cell 2 pixels narrower on both sides.
    EXPECT_EQ (reminder.closeButton.getBounds(), juce::Rectangle<int> (380, 10, 28, 24));
    EXPECT_EQ (reminder.supportButton.getBounds(), juce::Rectangle<int> (12, 66, 167, 28));
    EXPECT_EQ (reminder.notNowButton.getBounds(), juce::Rectangle<int> (183, 66, 86, 28));
    EXPECT_EQ (reminder.dontShowAgainButton.getBounds(), juce::Rectangle<int> (273, 66, 133, 28));

    // A card too small for its margins collapses without negative sizes.
    reminder.setSize (15, 12);

    for (auto* button : { &reminder.closeButton, &reminder.supportButton, &reminder.notNowButton, &reminder.dontShowAgainButton })
    {
        EXPECT_GE (button->getWidth(), 0);
        EXPECT_GE (button->getHeight(), 0);
    }
}

TEST (ReminderCard, TextsTitlesAndFocusBehaviour)
{
    Reminder reminder;

    EXPECT_EQ (reminder.getTitle(), "Support QUILLBOURNE");
    EXPECT_FALSE (reminder.getWantsKeyboardFocus());
    EXPECT_EQ (reminder.supportButton.getButtonText(), "Support QUILLBOURNE");
    EXPECT_EQ (reminder.notNowButton.getButtonText(), "Not now");
    EXPECT_EQ (reminder.dontShowAgainButton.getButtonText(), "Don't show again");
    EXPECT_EQ (reminder.closeButton.getButtonText(), "X");
    EXPECT_EQ (reminder.closeButton.getTitle(), "Dismiss support reminder");
    EXPECT_EQ (reminder.closeButton.getTooltip(), "Not now");

    for (auto* button : { &reminder.closeButton, &reminder.supportButton, &reminder.notNowButton, &reminder.dontShowAgainButton })
    {
        EXPECT_FALSE (button->getMouseClickGrabsKeyboardFocus()) << button->getButtonText();
        EXPECT_TRUE (button->isVisible());
        EXPECT_EQ (button->getParentComponent(), &reminder);
    }
}

//==============================================================================
juce::Image renderCard (Reminder& reminder)
{
    juce::Image image (juce::Image::ARGB, reminder.getWidth(), reminder.getHeight(), true);
    juce::Graphics g (image);
    reminder.paintEntireComponent (g, true);
    return image;
}

bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 1)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

struct PaintCase
{
    const char* why;
    juce::LookAndFeel_V4::ColourScheme scheme;
    juce::Colour expectedBackground;
};

class ReminderPaint : public ::testing::TestWithParam<int>
{
};

TEST_P (ReminderPaint, FillsOutlinesAndWritesTheMessageLeftOfTheCloseButton)
{
    const PaintCase cases[] = {
        // Dark window colour 0x323e44 (brightness 0.27): used as it is.
        { "dark scheme", juce::LookAndFeel_V4::getDarkColourScheme(), juce::Colour (0xff323e44) },
        // Light window colour 0xefefef (brightness 0.94): each channel × 0.3846154, truncated: 91.
        { "light scheme", juce::LookAndFeel_V4::getLightColourScheme(), juce::Colour (0xff5b5b5b) },
    };
    const auto& c = cases[GetParam()];
    SCOPED_TRACE (c.why);

    juce::LookAndFeel_V4 lookAndFeel (c.scheme);
    Reminder reminder;
    reminder.setLookAndFeel (&lookAndFeel);
    reminder.setSize (418, 104);
    const auto image = renderCard (reminder);
    reminder.setLookAndFeel (nullptr);

    // Plain card: left margin, and the strip between the message and the buttons on the right.
    EXPECT_TRUE (sameColour (image.getPixelAt (4, 52), c.expectedBackground)) << image.getPixelAt (4, 52).toDisplayString (true);

    for (int y = 36; y < 64; ++y)
        for (int x = 382; x < 406; ++x)
            ASSERT_TRUE (sameColour (image.getPixelAt (x, y), c.expectedBackground)) << x << ", " << y;

    // The rounded corner leaves the very corner pixel empty; the outline is a light line.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (0, 52).getBrightness(), c.expectedBackground.getBrightness() + 0.1f);

    // White text in the message area only.
    int textPixels = 0;

    for (int y = 12; y < 60; ++y)
        for (int x = 12; x < 378; ++x)
            textPixels += image.getPixelAt (x, y).getBrightness() > 0.7f ? 1 : 0;

    EXPECT_GT (textPixels, 400);
}

INSTANTIATE_TEST_SUITE_P (Schemes, ReminderPaint, ::testing::Values (0, 1));
} // namespace
} // namespace remindertest
