// Hover help: the bubble shows the tooltip of the control under the pointer while Shift or Alt
// is held. The modifier state and the pointer position are handed in by the test.

#include "EditorTestSupport.h"

#include "editor/ControlTexts.h"

namespace
{
struct HoverHelpTest : EditorFixture
{
    void SetUp() override
    {
        processor.setUiScale (1.0f);
        openEditor();
        testsupport::showOnDesktop (*editor);
    }

    juce::Point<int> centreOf (juce::Component& c) const
    {
        return editor->getLocalPoint (&c, c.getLocalBounds().getCentre());
    }

    dune::InfoBubble& bubble() { return widget<dune::InfoBubble> (*editor, "infoBubble"); }
};
} // namespace

TEST_F (HoverHelpTest, ShowsTheTooltipBesideThePointer)
{
    const auto m = centreOf (editor->findKnob ("amount")->slider);
    editor->updateHoverHelp (true, m);

    ASSERT_TRUE (bubble().isVisible());
    EXPECT_EQ (bubble().getText(), dune::findControlRow ("amount")->tooltip);
    EXPECT_EQ (bubble().getPosition(), m + juce::Point<int> (16, 20));

    // Releasing the key hides it within the tick.
    editor->updateHoverHelp (false, m);
    EXPECT_FALSE (bubble().isVisible());
}

TEST_F (HoverHelpTest, StaysInsideTheRightAndBottomEdges)
{
    // Near the right edge: the bubble moves left of the pointer and ends 4 px before the edge.
    const juce::Point<int> right { 860, 150 };   // over the OUT meter
    editor->updateHoverHelp (true, right);
    ASSERT_TRUE (bubble().isVisible());
    EXPECT_EQ (bubble().getText(), dune::ControlTexts::outputMeterTip);
    EXPECT_EQ (bubble().getRight(), 900 - 4);
    EXPECT_EQ (bubble().getY(), right.y + 20);

    // Near the bottom: the bubble goes above the pointer, its bottom 10 px above it.
    const auto bottom = centreOf (widget<juce::ComboBox> (*editor, "triggerBox"));
    editor->updateHoverHelp (true, bottom);
    ASSERT_TRUE (bubble().isVisible());
    EXPECT_EQ (bubble().getText(), dune::ControlTexts::triggerTip);
    EXPECT_EQ (bubble().getBottom(), bottom.y - 10);
    EXPECT_EQ (bubble().getX(), bottom.x + 16);
}

TEST_F (HoverHelpTest, LongTextsWrapAndShortOnesKeepAMinimumWidth)
{
    editor->updateHoverHelp (true, centreOf (*editor->findSwitch ("invert")));
    ASSERT_EQ (bubble().getText(), dune::findControlRow ("invert")->tooltip);
    EXPECT_LE (bubble().getWidth(), 250);
    EXPECT_GT (bubble().getWidth(), 200);
    // Several lines of 12.5 px text plus the 14 px padding.
    EXPECT_GT (bubble().getHeight(), 14 + 3 * 12);

    dune::InfoBubble small;
    small.setText ("OK");
    EXPECT_EQ (small.getWidth(), 70);
    small.setText ("Final level trim after the duck.");
    EXPECT_GE (small.getWidth(), 70);
    EXPECT_LE (small.getWidth(), 250);
    EXPECT_LT (small.getHeight(), 14 + 2 * 13);   // one line
}

TEST_F (HoverHelpTest, BlankFrameAndPassiveLabelsShowNothing)
{
    const juce::Point<int> blankHeader { 700, 25 };
    const auto overProductName = centreOf (widget<juce::Label> (*editor, "productLabel"));
    const juce::Point<int> outside { 950, 100 };

    for (auto m : { blankHeader, overProductName, outside })
    {
        editor->updateHoverHelp (true, centreOf (editor->findKnob ("amount")->slider));
        ASSERT_TRUE (bubble().isVisible());
        editor->updateHoverHelp (true, m);
        EXPECT_FALSE (bubble().isVisible()) << m.toString();
    }
}

TEST_F (HoverHelpTest, TheBubbleDoesNotTakeTheMouseAndSitsAboveEverything)
{
    editor->updateHoverHelp (true, centreOf (editor->findKnob ("amount")->slider));
    ASSERT_TRUE (bubble().isVisible());

    // What lies under the bubble is still what the mouse reaches.
    const auto underBubble = bubble().getBounds().getCentre();
    EXPECT_NE (editor->getComponentAt (underBubble), &bubble());
    EXPECT_EQ (editor->getIndexOfChildComponent (&bubble()), editor->getNumChildComponents() - 1);
}

TEST_F (HoverHelpTest, SwitchesTextWhenThePointerCrossesIntoAnotherControl)
{
    editor->updateHoverHelp (true, centreOf (editor->findKnob ("mix")->slider));
    EXPECT_EQ (bubble().getText(), dune::findControlRow ("mix")->tooltip);
    editor->updateHoverHelp (true, centreOf (*editor->findSwitch ("bypass")));
    EXPECT_EQ (bubble().getText(), dune::findControlRow ("bypass")->tooltip);
    editor->updateHoverHelp (true, centreOf (widget<embervault::gui::InfoReadout> (*editor, "gainReductionReadout")));
    EXPECT_EQ (bubble().getText(), dune::ControlTexts::gainReductionTip);
}
