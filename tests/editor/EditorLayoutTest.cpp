// Every bound of the editor's design canvas, closed and with the ADVANCED panel open, read from
// the real children of a real editor at scale 1.

#include "EditorTestSupport.h"

#include "editor/HelpOverlay.h"
#include "gui/Fonts.h"

namespace
{
using R = juce::Rectangle<int>;

struct Row
{
    const char* name;
    juce::Component* (*find) (dune::DuneEditor&);
    R closed;
    R open;
};

#define CHILD(member) [] (dune::DuneEditor& e) -> juce::Component* { return &e.member; }

const Row rows[] = {
    { "frame", CHILD (frame), { 0, 0, 900, 716 }, { 0, 0, 900, 852 } },
    { "brandLogo", [] (dune::DuneEditor& e) -> juce::Component* { return e.brandLogo.get(); }, { 16, 13, 188, 22 }, { 16, 13, 188, 22 } },
    { "productLabel", CHILD (productLabel), { 210, 15, 116, 18 }, { 210, 15, 116, 18 } },
    { "presetBox", CHILD (presetBox), { 336, 9, 160, 30 }, { 336, 9, 160, 30 } },
    { "abButton", CHILD (abButton), { 504, 9, 40, 30 }, { 504, 9, 40, 30 } },
    { "copyButton", CHILD (copyButton), { 548, 9, 52, 30 }, { 548, 9, 52, 30 } },
    { "helpButton", CHILD (helpButton), { 808, 9, 30, 30 }, { 808, 9, 30, 30 } },
    { "menuButton", CHILD (menuButton), { 844, 9, 42, 30 }, { 844, 9, 42, 30 } },
    { "inputMeter", CHILD (inputMeter), { 25, 72, 44, 248 }, { 25, 72, 44, 248 } },
    { "outputMeter", CHILD (outputMeter), { 831, 72, 44, 248 }, { 831, 72, 44, 248 } },
    { "visualiser", CHILD (visualiser), { 82, 70, 736, 252 }, { 82, 70, 736, 252 } },
    { "amountKnob", CHILD (amountKnob), { 360, 332, 180, 150 }, { 360, 332, 180, 150 } },
    { "gainReductionReadout", CHILD (gainReductionReadout), { 26, 342, 320, 130 }, { 26, 342, 320, 130 } },
    { "outputReadout", CHILD (outputReadout), { 554, 342, 320, 130 }, { 554, 342, 320, 130 } },
    { "lengthKnob", CHILD (lengthKnob), { 32, 518, 194, 92 }, { 32, 518, 194, 92 } },
    { "curveKnob", CHILD (curveKnob), { 246, 518, 194, 92 }, { 246, 518, 194, 92 } },
    { "grooveKnob", CHILD (grooveKnob), { 460, 518, 194, 92 }, { 460, 518, 194, 92 } },
    { "mixKnob", CHILD (mixKnob), { 674, 518, 194, 92 }, { 674, 518, 194, 92 } },
    { "invertButton", CHILD (invertButton), { 24, 640, 197, 34 }, { 24, 640, 197, 34 } },
    { "deltaButton", CHILD (deltaButton), { 237, 640, 197, 34 }, { 237, 640, 197, 34 } },
    { "autoGainButton", CHILD (autoGainButton), { 450, 640, 199, 34 }, { 450, 640, 199, 34 } },
    { "bypassButton", CHILD (bypassButton), { 675, 640, 201, 34 }, { 675, 640, 201, 34 } },
    { "advancedButton", CHILD (advancedButton), { 3, 694, 90, 18 }, { 3, 830, 90, 18 } },
    { "triggerBox", CHILD (triggerBox), { 104, 694, 120, 18 }, { 104, 830, 120, 18 } },
    { "statusChip", CHILD (statusChip), { 743, 693, 154, 20 }, { 743, 829, 154, 20 } },
    { "envelopeTitle", CHILD (envelopeTitle), {}, { 20, 696, 411, 13 } },
    { "focusTitle", CHILD (focusTitle), {}, { 449, 696, 274, 13 } },
    { "outputTitle", CHILD (outputTitle), {}, { 741, 696, 139, 13 } },
    { "separator 1", CHILD (separators[0]), {}, { 440, 715, 1, 94 } },
    { "separator 2", CHILD (separators[1]), {}, { 732, 715, 1, 94 } },
    { "attackKnob", CHILD (attackKnob), {}, { 24, 712, 129, 100 } },
    { "holdKnob", CHILD (holdKnob), {}, { 161, 712, 129, 100 } },
    { "offsetKnob", CHILD (offsetKnob), {}, { 298, 712, 129, 100 } },
    { "focusKnob", CHILD (focusKnob), {}, { 453, 712, 129, 100 } },
    { "focusFreqKnob", CHILD (focusFreqKnob), {}, { 590, 712, 129, 100 } },
    { "outputKnob", CHILD (outputKnob), {}, { 745, 712, 131, 100 } },
};

#undef CHILD

struct EditorLayoutTest : EditorFixture
{
    void SetUp() override
    {
        processor.setUiScale (1.0f);
        openEditor();
        testsupport::showOnDesktop (*editor);
    }
};
} // namespace

TEST_F (EditorLayoutTest, ClosedCanvasPlacesEveryControl)
{
    ASSERT_EQ (editor->getBounds().withZeroOrigin(), R (0, 0, 900, 716));

    for (const auto& row : rows)
    {
        auto* child = row.find (*editor);
        ASSERT_NE (child, nullptr) << row.name;
        const bool advancedOnly = row.closed.isEmpty();
        EXPECT_EQ (child->isVisible(), ! advancedOnly) << row.name;
        if (! advancedOnly)
            EXPECT_EQ (child->getBounds(), row.closed) << row.name;
    }
}

TEST_F (EditorLayoutTest, AdvancedButtonOpensAndClosesThePanel)
{
    testsupport::click (editor->advancedButton);

    ASSERT_TRUE (editor->isAdvancedOpen());
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 852);
    EXPECT_EQ (editor->frame.getExtraPanelHeight(), 128);

    for (const auto& row : rows)
    {
        auto* child = row.find (*editor);
        EXPECT_TRUE (child->isVisible()) << row.name;
        EXPECT_EQ (child->getBounds(), row.open) << row.name;
    }

    testsupport::click (editor->advancedButton);

    ASSERT_FALSE (editor->isAdvancedOpen());
    EXPECT_EQ (editor->getHeight(), 716);
    for (const auto& row : rows)
        if (row.closed.isEmpty())
            EXPECT_FALSE (row.find (*editor)->isVisible()) << row.name;
        else
            EXPECT_EQ (row.find (*editor)->getBounds(), row.closed) << row.name;
}

TEST_F (EditorLayoutTest, ScaledChildrenKeepTheirCanvasBoundsAndTheBubbleStaysOutside)
{
    editor->applyUiScale (1.5f);

    EXPECT_EQ (editor->getWidth(), 1350);
    EXPECT_EQ (editor->getHeight(), 1074);
    EXPECT_EQ (editor->amountKnob.getBounds(), R (360, 332, 180, 150));
    EXPECT_EQ (editor->scaledContent.getTransform().mat00, 1.5f);
    // On screen the knob really is half as large again.
    EXPECT_EQ (editor->getLocalArea (&editor->amountKnob, editor->amountKnob.getLocalBounds()), R (540, 498, 270, 225));

    ASSERT_NE (editor->infoBubble, nullptr);
    EXPECT_EQ (editor->infoBubble->getParentComponent(), editor.get());
    EXPECT_EQ (editor->frame.getParentComponent(), &editor->scaledContent);
    EXPECT_EQ (editor->scaledContent.getIndexOfChildComponent (&editor->frame), 0);
}

TEST_F (EditorLayoutTest, HelpOverlayCoversTheCanvasThroughResizes)
{
    editor->showHelp (0);
    auto* overlay = editor->getHelpOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getBounds(), R (0, 0, 900, 716));

    editor->advancedButton.setToggleState (true, juce::dontSendNotification);
    editor->toggleAdvanced();
    EXPECT_EQ (overlay->getBounds(), R (0, 0, 900, 852));

    editor->applyUiScale (0.75f);
    EXPECT_EQ (overlay->getBounds(), R (0, 0, 900, 852));
    EXPECT_EQ (editor->scaledContent.getIndexOfChildComponent (overlay), editor->scaledContent.getNumChildComponents() - 1);
}

TEST_F (EditorLayoutTest, ControlsAreBoundToTheirParameters)
{
    // Moving a parameter moves its control (the attachments relay asynchronously)...
    setParam ("amount", 0.25f);
    setParam ("length", 1.0f);
    setParam ("invert", 1.0f);
    setParam ("triggerMode", 1.0f);
    testsupport::pumpMessages (100);

    EXPECT_DOUBLE_EQ (editor->amountKnob.slider.getValue(), 0.25);
    EXPECT_DOUBLE_EQ (editor->lengthKnob.slider.getValue(), 1.0);
    EXPECT_TRUE (editor->invertButton.getToggleState());
    EXPECT_EQ (editor->triggerBox.getSelectedId(), 2);

    // ...and a click on a control moves its parameter.
    testsupport::click (editor->deltaButton);
    EXPECT_EQ (rawParam ("delta"), 1.0f);

    EXPECT_EQ (editor->sliderAttachments.size(), 11u);
    EXPECT_EQ (editor->buttonAttachments.size(), 4u);
    EXPECT_NE (editor->triggerAttachment, nullptr);
}

TEST_F (EditorLayoutTest, EveryControlHasItsCaptionAsAccessibleTitle)
{
    const auto knobs = editor->knobsInParameterOrder();
    const char* captions[] = { "AMOUNT", "LENGTH", "CURVE", "GROOVE", "MIX", "ATTACK",
                               "HOLD", "FOCUS", "FOCUS FREQ", "OFFSET", "OUTPUT" };

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        EXPECT_EQ (knobs[i]->slider.getTitle(), captions[i]);
        EXPECT_TRUE (knobs[i]->slider.getTooltip().isNotEmpty()) << captions[i];
    }

    EXPECT_EQ (editor->invertButton.getTitle(), "INVERT");
    EXPECT_EQ (editor->bypassButton.getTitle(), "BYPASS");
    EXPECT_TRUE (editor->bypassButton.isDanger());
    EXPECT_TRUE (editor->grooveKnob.isBipolar() && editor->offsetKnob.isBipolar() && editor->outputKnob.isBipolar());
    EXPECT_FALSE (editor->amountKnob.isBipolar());
    EXPECT_TRUE (editor->presetBox.getTitle().isNotEmpty());
    EXPECT_TRUE (editor->triggerBox.getTitle().isNotEmpty());
    for (auto* b : { &editor->abButton, &editor->copyButton, &editor->helpButton, &editor->menuButton, &editor->advancedButton })
        EXPECT_TRUE (b->getTitle().isNotEmpty()) << b->getButtonText();
}

TEST_F (EditorLayoutTest, TriggerBoxWritesHostSyncInTheKitsFontAndItFits)
{
    auto& box = editor->triggerBox;
    ASSERT_EQ (box.getText(), "Host Sync");

    const juce::Label* label = nullptr;
    for (auto* child : box.getChildren())
        if (auto* l = dynamic_cast<const juce::Label*> (child))
            label = l;

    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getFont(), embervault::gui::makeFont (11.0f));

    // The whole text fits in the label beside the arrow, so nothing is squeezed or cut.
    const auto textArea = label->getBorderSize().subtractedFrom (label->getLocalBounds());
    EXPECT_LE (label->getFont().getStringWidthFloat ("Host Sync"), (float) textArea.getWidth());
    EXPECT_LE (label->getFont().getHeight(), (float) textArea.getHeight());
}

TEST_F (EditorLayoutTest, PresetBoxListsThePrograms)
{
    ASSERT_EQ (editor->presetBox.getNumItems(), processor.getNumPrograms());
    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        EXPECT_EQ (editor->presetBox.getItemId (i), i + 1);
        EXPECT_EQ (editor->presetBox.getItemText (i), processor.getProgramName (i));
    }
    EXPECT_EQ (editor->presetBox.getSelectedId(), processor.getCurrentProgram() + 1);
    EXPECT_EQ (editor->shownPreset, processor.getCurrentProgram());
}

TEST (UiScaleFit, NeverLargerThanTheChoiceOrTheDisplayNorSmallerThanTheSmallestScale)
{
    const struct { float requested; R userArea; int canvasHeight; float expected; const char* why; } cases[] = {
        { 1.25f, { 0, 0, 1920, 1080 }, 716, 1.25f, "room to spare: the choice" },
        { 1.25f, { 0, 0, 1000, 800 }, 716, 1000.0f / 900.0f, "the width limits" },
        { 2.0f, { 0, 0, 1000, 700 }, 716, 700.0f / 716.0f, "the height limits" },
        { 1.0f, { 0, 0, 1366, 700 }, 852, 700.0f / 852.0f, "ADVANCED open" },
        { 1.5f, { 0, 0, 640, 480 }, 716, 0.75f, "too small even for 0.75: the smallest scale" },
        { 0.75f, { 0, 0, 640, 480 }, 716, 0.75f, "never below the smallest" },
        { 1.25f, { 1000, 0, 1920, 1080 }, 716, 1.25f, "a display's position does not matter" },
        { 1.25f, { 0, 0, 1000, 800 }, 716 + 40, 800.0f / 756.0f, "a wrapper's strip counts in the height" },
        { 1.25f, {}, 716, 1.25f, "no display: the choice" },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (dune::fitUiScale (c.requested, c.userArea, c.canvasHeight), c.expected) << c.why;
}
