// What the editor repaints: nothing while idle, and never the buffered frame for live audio.

#include "EditorTestSupport.h"

namespace
{
struct EditorIdleTest : EditorFixture
{
    void SetUp() override
    {
        processor.setUiScale (1.0f);
        openEditor();
        testsupport::showOnDesktop (*editor);
    }

    void tick (int count)
    {
        for (int i = 0; i < count; ++i)
            editor->timerCallback();
    }
};
} // namespace

TEST_F (EditorIdleTest, IdleEditorRepaintsNothingOverAHundredTicks)
{
    // The first ticks settle what the constructor could not know yet (status, readouts, texts).
    tick (3);
    testsupport::pumpMessages (100);

    auto& counter = testsupport::watchRepaints (*editor);
    tick (100);
    testsupport::pumpMessages (50);

    EXPECT_EQ (counter.count, 0);
}

TEST_F (EditorIdleTest, FrameIsBufferedAndOnlyRepaintsForSizeOrAdvanced)
{
    ASSERT_NE (widget<embervault::gui::EmberFrame> (*editor, "frame").getCachedComponentImage(), nullptr);

    prepare();
    auto& counter = testsupport::watchRepaints (widget<embervault::gui::EmberFrame> (*editor, "frame"));

    // Live audio moves the meters, readouts and display, none of which repaints the frame.
    auto& displayCounter = testsupport::watchRepaints (widget<embervault::gui::DuneVisualiser> (*editor, "visualiser"));
    for (int i = 0; i < 30; ++i)
    {
        feedSine (3, 0.5f);
        editor->timerCallback();
    }
    EXPECT_GT (displayCounter.count, 0);
    EXPECT_EQ (counter.count, 0);

    testsupport::click (widget<juce::TextButton> (*editor, "advancedButton"));
    EXPECT_GT (counter.count, 0);
}
