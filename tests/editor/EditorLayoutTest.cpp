// Every bound of the editor's design canvas, closed and with the ADVANCED panel open, read from
// the real children of a real editor at scale 1.

#include "EditorTestSupport.h"

#include "editor/ControlTexts.h"
#include "editor/HelpOverlay.h"
#include "gui/Fonts.h"

#include <map>
#include <set>

namespace
{
using R = juce::Rectangle<int>;

// One region to check: how to reach its real child, how to read its bounds from a computed layout,
// and the bounds expected with the panel closed and open. An empty closed rectangle marks a child
// that belongs to the ADVANCED panel; the tests derive the expected visibility from that, so a
// control shown in both states must have both rectangles filled in.
struct Row
{
    const char* name;
    // Plain function pointers are enough because the lambdas below capture nothing; the editor or
    // layout is handed in by each test.
    juce::Component* (*find) (dune::DuneEditor&);
    R (*inLayout) (const dune::EditorLayout&);
    R closed;
    R open;
};

// Searches the control table by text. An unknown id is recorded as a failure, and the first row is
// returned merely so that the reference stays valid and the test can go on to report.
const dune::ControlRow& rowOf (const char* parameterId)
{
    for (const auto& row : dune::controlTable())
        if (juce::String (row.parameterId) == parameterId)
            return row;

    ADD_FAILURE() << "no control row for " << parameterId;
    return dune::controlTable()[0];
}

// Knobs are tried first, then switches, so the table need not say which kind a parameter has. If
// neither search finds the id, the null goes back to the caller, which has to check it.
juce::Component* controlOf (dune::DuneEditor& e, const char* parameterId)
{
    if (auto* knob = e.findKnob (parameterId))
        return knob;
    return e.findSwitch (parameterId);
}

// Reads one field of the layout; the field may be an array element, as in AT (sectionTitles[0]).
#define AT(field) [] (const dune::EditorLayout& l) { return l.field; }
// Expands to two lambdas with a comma between them, so a single CONTROL fills both the find and
// the inLayout column of a row. CHILD fills just the first and needs an AT beside it.
#define CONTROL(id) [] (dune::DuneEditor& e) { return controlOf (e, id); }, \
                    [] (const dune::EditorLayout& l) { return l.boundsFor (rowOf (id)); }

// The token itself becomes the lookup text: CHILD (separator1) asks for "separator1", whatever
// display name the row has.
#define CHILD(id) [] (dune::DuneEditor& e) { return e.findWidget (#id); }

// Bounds in canvas units, x, y, width, height. Opening the panel makes the canvas 136 higher (716
// to 852) and moves the bottom strip down by the same amount, for example the advanced button from
// 694 to 830, while everything above keeps its place. The five knobs from length to mix share 836
// units with gaps of 20, which leaves 756 / 5 = 151.2 each; four are 151 wide and the last takes
// the spare unit, 152.
const Row rows[] = {
    { "frame", CHILD (frame), AT (frame), { 0, 0, 900, 716 }, { 0, 0, 900, 852 } },
    { "brandLogo", CHILD (brandLogo), AT (brandLogo), { 16, 13, 188, 22 }, { 16, 13, 188, 22 } },
    { "productLabel", CHILD (productLabel), AT (productLabel), { 210, 15, 116, 18 }, { 210, 15, 116, 18 } },
    { "presetBox", CHILD (presetBox), AT (presetBox), { 336, 9, 160, 30 }, { 336, 9, 160, 30 } },
    { "abButton", CHILD (abButton), AT (abButton), { 504, 9, 40, 30 }, { 504, 9, 40, 30 } },
    { "copyButton", CHILD (copyButton), AT (copyButton), { 548, 9, 52, 30 }, { 548, 9, 52, 30 } },
    { "helpButton", CHILD (helpButton), AT (helpButton), { 808, 9, 30, 30 }, { 808, 9, 30, 30 } },
    { "menuButton", CHILD (menuButton), AT (menuButton), { 844, 9, 42, 30 }, { 844, 9, 42, 30 } },
    { "inputMeter", CHILD (inputMeter), AT (inputMeter), { 25, 72, 44, 248 }, { 25, 72, 44, 248 } },
    { "outputMeter", CHILD (outputMeter), AT (outputMeter), { 831, 72, 44, 248 }, { 831, 72, 44, 248 } },
    { "visualiser", CHILD (visualiser), AT (visualiser), { 82, 70, 736, 252 }, { 82, 70, 736, 252 } },
    { "amountKnob", CONTROL ("amount"), { 360, 332, 180, 150 }, { 360, 332, 180, 150 } },
    { "gainReductionReadout", CHILD (gainReductionReadout), AT (gainReductionReadout), { 26, 342, 320, 130 }, { 26, 342, 320, 130 } },
    { "outputReadout", CHILD (outputReadout), AT (outputReadout), { 554, 342, 320, 130 }, { 554, 342, 320, 130 } },
    { "lengthKnob", CONTROL ("length"), { 32, 518, 151, 92 }, { 32, 518, 151, 92 } },
    { "feelKnob", CONTROL ("feel"), { 203, 518, 151, 92 }, { 203, 518, 151, 92 } },
    { "curveKnob", CONTROL ("curve"), { 374, 518, 151, 92 }, { 374, 518, 151, 92 } },
    { "grooveKnob", CONTROL ("groove"), { 545, 518, 151, 92 }, { 545, 518, 151, 92 } },
    { "mixKnob", CONTROL ("mix"), { 716, 518, 152, 92 }, { 716, 518, 152, 92 } },
    { "invertButton", CONTROL ("invert"), { 24, 640, 197, 34 }, { 24, 640, 197, 34 } },
    { "deltaButton", CONTROL ("delta"), { 237, 640, 197, 34 }, { 237, 640, 197, 34 } },
    { "autoGainButton", CONTROL ("autoGain"), { 450, 640, 199, 34 }, { 450, 640, 199, 34 } },
    { "bypassButton", CONTROL ("bypass"), { 675, 640, 201, 34 }, { 675, 640, 201, 34 } },
    { "advancedButton", CHILD (advancedButton), AT (advancedButton), { 3, 694, 90, 18 }, { 3, 830, 90, 18 } },
    { "triggerBox", CHILD (triggerBox), AT (triggerBox), { 104, 694, 120, 18 }, { 104, 830, 120, 18 } },
    { "statusChip", CHILD (statusChip), AT (statusChip), { 743, 693, 154, 20 }, { 743, 829, 154, 20 } },
    { "envelopeTitle", CHILD (envelopeTitle), AT (sectionTitles[0]), {}, { 20, 696, 240, 13 } },
    { "focusTitle", CHILD (focusTitle), AT (sectionTitles[1]), {}, { 278, 696, 160, 13 } },
    { "triggerTitle", CHILD (triggerTitle), AT (sectionTitles[2]), {}, { 456, 696, 320, 13 } },
    { "outputTitle", CHILD (outputTitle), AT (sectionTitles[3]), {}, { 794, 696, 86, 13 } },
    { "separator 1", CHILD (separator1), AT (separators[0]), {}, { 269, 715, 1, 94 } },
    { "separator 2", CHILD (separator2), AT (separators[1]), {}, { 447, 715, 1, 94 } },
    { "separator 3", CHILD (separator3), AT (separators[2]), {}, { 785, 715, 1, 94 } },
    { "attackKnob", CONTROL ("attack"), {}, { 24, 712, 72, 100 } },
    { "holdKnob", CONTROL ("hold"), {}, { 104, 712, 72, 100 } },
    { "offsetKnob", CONTROL ("offset"), {}, { 184, 712, 72, 100 } },
    { "focusKnob", CONTROL ("focus"), {}, { 282, 712, 72, 100 } },
    { "focusFreqKnob", CONTROL ("focusFreq"), {}, { 362, 712, 72, 100 } },
    { "thresholdKnob", CONTROL ("threshold"), {}, { 460, 712, 72, 100 } },
    { "holdOffKnob", CONTROL ("holdOff"), {}, { 540, 712, 72, 100 } },
    { "triggerKeyKnob", CONTROL ("triggerKey"), {}, { 620, 712, 72, 100 } },
    { "velocityKnob", CONTROL ("velocity"), {}, { 700, 712, 72, 100 } },
    { "outputKnob", CONTROL ("output"), {}, { 798, 712, 78, 100 } },
};

#undef CHILD
#undef AT
#undef CONTROL

struct EditorLayoutTest : EditorFixture
{
    void SetUp() override
    {
        // Stored before the editor opens. At scale 1 canvas units and pixels are the same, so the
        // table can be compared with component bounds directly.
        processor.setUiScale (1.0f);
        openEditor();
        testsupport::showOnDesktop (*editor);
    }
};
} // namespace

TEST (EditorLayoutTable, EveryRegionAndEveryControlCellClosedAndOpen)
{
    // The second argument is the height of the open panel, and 0 means closed. No editor is needed
    // here, so a failure points at the layout calculation and not at how the children are placed.
    const auto closed = dune::computeEditorLayout ({ 0, 0, 900, 716 }, 0);
    const auto open = dune::computeEditorLayout ({ 0, 0, 900, 852 }, dune::Canvas::advancedPanelHeight);
    EXPECT_FALSE (closed.hasAdvancedPanel);
    EXPECT_TRUE (open.hasAdvancedPanel);

    for (const auto& row : rows)
    {
        // Rows of the ADVANCED panel expect an empty rectangle here: the closed layout must give
        // them no space at all.
        EXPECT_EQ (row.inLayout (closed), row.closed) << row.name;
        EXPECT_EQ (row.inLayout (open), row.open) << row.name;
    }

    // Every row of the control table has a cell of its own.
    std::set<std::pair<int, int>> cells;
    // Inserting a pair that is already in the set returns false in second, so two controls given
    // the same cell of the same region are reported with the id of the later one.
    for (const auto& row : dune::controlTable())
    {
        EXPECT_FALSE (open.boundsFor (row).isEmpty()) << row.parameterId;
        EXPECT_TRUE (cells.insert ({ (int) row.region, dune::cellInRegion (row) }).second) << row.parameterId << " shares a cell";
    }
}

// Integration: the real editor's children where the layout puts them.
TEST_F (EditorLayoutTest, ClosedCanvasPlacesEveryControl)
{
    // The window may sit anywhere on the desktop, so its position is taken out and the size alone
    // is compared.
    ASSERT_EQ (editor->getBounds().withZeroOrigin(), R (0, 0, 900, 716));

    for (const auto& row : rows)
    {
        auto* child = row.find (*editor);
        ASSERT_NE (child, nullptr) << row.name;
        const bool advancedOnly = row.closed.isEmpty();
        EXPECT_EQ (child->isVisible(), ! advancedOnly) << row.name;
        // A hidden child is not checked for its position, since the closed canvas has no place for
        // it.
        if (! advancedOnly)
            EXPECT_EQ (child->getBounds(), row.closed) << row.name;
    }
}

TEST_F (EditorLayoutTest, AdvancedButtonOpensAndClosesThePanel)
{
    // Goes through the button and not through setAdvancedOpen, so the button's own wiring is
    // tested as well.
    testsupport::click (widget<juce::TextButton> (*editor, "advancedButton"));

    ASSERT_TRUE (editor->isAdvancedOpen());
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 852);
    // The frame reports 128 although the canvas has grown by 136, so neither number can be used in
    // place of the other.
    EXPECT_EQ (widget<embervault::gui::EmberFrame> (*editor, "frame").getExtraPanelHeight(), 128);

    for (const auto& row : rows)
    {
        auto* child = row.find (*editor);
        EXPECT_TRUE (child->isVisible()) << row.name;
        EXPECT_EQ (child->getBounds(), row.open) << row.name;
    }

    // Closing must restore the old bounds and not just hide the panel's children: the bottom strip
    // has to come back from 830 to 694.
    testsupport::click (widget<juce::TextButton> (*editor, "advancedButton"));

    ASSERT_FALSE (editor->isAdvancedOpen());
    EXPECT_EQ (editor->getHeight(), 716);
    // The EXPECT macros are written so that a following else still belongs to this if, which is
    // why the branches can go without braces.
    for (const auto& row : rows)
        if (row.closed.isEmpty())
            EXPECT_FALSE (row.find (*editor)->isVisible()) << row.name;
        else
            EXPECT_EQ (row.find (*editor)->getBounds(), row.closed) << row.name;
}

TEST_F (EditorLayoutTest, ScaledChildrenKeepTheirCanvasBoundsAndTheBubbleStaysOutside)
{
    editor->applyUiScale (1.5f);

    // Both sides grow by the same factor: 900 * 1.5 = 1350 and 716 * 1.5 = 1074.
    EXPECT_EQ (editor->getWidth(), 1350);
    EXPECT_EQ (editor->getHeight(), 1074);
    auto& amount = *editor->findKnob ("amount");
    // Scaling is a transform on the parent of the controls, so their own bounds stay in canvas
    // units. Code that places children must therefore not multiply by the scale, or it would be
    // applied twice.
    EXPECT_EQ (amount.getBounds(), R (360, 332, 180, 150));
    EXPECT_EQ (widget<juce::Component> (*editor, "scaledContent").getTransform().mat00, 1.5f);
    // On screen the knob really is half as large again.
    EXPECT_EQ (editor->getLocalArea (&amount, amount.getLocalBounds()), R (540, 498, 270, 225));

    ASSERT_NE (editor->findWidget ("infoBubble"), nullptr);
    // The bubble is a direct child of the editor, outside the scaled content, so the transform
    // does not reach it.
    EXPECT_EQ (widget<dune::InfoBubble> (*editor, "infoBubble").getParentComponent(), editor.get());
    EXPECT_EQ (widget<embervault::gui::EmberFrame> (*editor, "frame").getParentComponent(), &widget<juce::Component> (*editor, "scaledContent"));
    // Index 0 is the back of the drawing order. The frame has to be painted first, or it would
    // cover the controls.
    EXPECT_EQ (widget<juce::Component> (*editor, "scaledContent").getIndexOfChildComponent (&widget<embervault::gui::EmberFrame> (*editor, "frame")), 0);
}

TEST_F (EditorLayoutTest, HelpOverlayCoversTheCanvasThroughResizes)
{
    editor->showHelp (0);
    // The pointer is fetched once and used through both resizes, so the test also relies on the
    // editor resizing this overlay and not replacing it.
    auto* overlay = editor->getHelpOverlay();
    ASSERT_NE (overlay, nullptr);
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getBounds(), R (0, 0, 900, 716));

    editor->setAdvancedOpen (true);
    EXPECT_EQ (overlay->getBounds(), R (0, 0, 900, 852));

    editor->applyUiScale (0.75f);
    // The smaller scale leaves these bounds alone, because the overlay lives in the scaled content
    // and is measured in canvas units.
    EXPECT_EQ (overlay->getBounds(), R (0, 0, 900, 852));
    // The last child is drawn in front of its siblings, which is what lets the help cover every
    // control.
    EXPECT_EQ (widget<juce::Component> (*editor, "scaledContent").getIndexOfChildComponent (overlay), widget<juce::Component> (*editor, "scaledContent").getNumChildComponents() - 1);
}

TEST_F (EditorLayoutTest, ControlsAreBoundToTheirParameters)
{
    // Moving a parameter moves its control (the attachments relay asynchronously)...
    setParam ("amount", 0.25f);
    setParam ("length", 1.0f);
    setParam ("invert", 1.0f);
    setParam ("triggerMode", 1.0f);
    testsupport::pumpMessages (100);

    EXPECT_DOUBLE_EQ (editor->findKnob ("amount")->slider.getValue(), 0.25);
    EXPECT_DOUBLE_EQ (editor->findKnob ("length")->slider.getValue(), 1.0);
    EXPECT_TRUE (editor->findSwitch ("invert")->getToggleState());
    // Combo box ids start at 1, as 0 stands for no selection, so trigger mode 1 is shown as id 2.
    EXPECT_EQ (widget<juce::ComboBox> (*editor, "triggerBox").getSelectedId(), 2);

    // ...and a click on a control moves its parameter, for every row of the table.
    testsupport::click (*editor->findSwitch ("delta"));
    EXPECT_EQ (rawParam ("delta"), 1.0f);

    for (const auto& row : dune::controlTable())
    {
        if (auto* knob = editor->findKnob (row.parameterId))
        {
            const auto& range = processor.parameterTree.getParameter (row.parameterId)->getNormalisableRange();
            // The slider works in plain units, hence the end of the range and not 1.0. The
            // synchronous notification runs the attachment within this call, so the parameter can
            // be read on the next line without pumping messages.
            knob->slider.setValue (range.end, juce::sendNotificationSync);
            EXPECT_FLOAT_EQ (rawParam (row.parameterId), range.end) << row.parameterId;
        }
        else
        {
            auto* button = editor->findSwitch (row.parameterId);
            ASSERT_NE (button, nullptr) << row.parameterId;
            // Flipping the present value guarantees a change whatever state the switch is in.
            // Invert and delta are already on from the steps above and go back to 0, while a
            // switch that is off goes to 1.
            const float before = rawParam (row.parameterId);
            button->setToggleState (before < 0.5f, juce::sendNotificationSync);
            EXPECT_EQ (rawParam (row.parameterId), before < 0.5f ? 1.0f : 0.0f) << row.parameterId;
        }
    }

    // The trigger box is bound both ways too.
    widget<juce::ComboBox> (*editor, "triggerBox").setSelectedId (1, juce::sendNotificationSync);
    // The loop has not touched triggerMode, which is still 1 from the start of the test, so the 0
    // can come from this selection alone.
    EXPECT_EQ (rawParam ("triggerMode"), 0.0f);
}

TEST_F (EditorLayoutTest, EveryControlCarriesItsTooltipWordForWordAndItsAccessibleTitle)
{
    // The table against the hover texts, word for word.
    const std::map<juce::String, std::pair<const char*, const char*>> expected {
        { "amount", { "AMOUNT", "How hard it ducks. The one move that does the work - start here." } },
        { "length", { "LENGTH", "Duck rate, locked to tempo. 1/4 pumps every beat; 1/8 is twice as fast." } },
        { "feel", { "FEEL", "Straight, triplet or dotted. 1/8T fits three ducks in a beat; 1/4. lasts a beat and a half." } },
        { "curve", { "CURVE", "Shape of the recovery - soft swell (left) to snappy pluck (right)." } },
        { "groove", { "GROOVE", "Nudges the dip off the grid for swing and human feel." } },
        { "mix", { "MIX", "Blends the duck against dry. 100% = full effect; lower to tuck it under." } },
        { "attack", { "ATTACK", "How fast it dives into the duck. Longer = a smoother dip in." } },
        { "hold", { "HOLD", "Holds full depth before recovering - a flat-bottomed pump." } },
        { "focus", { "FOCUS", "Ducks only the lows, so the highs stay present (kick vs bass)." } },
        { "focusFreq", { "FOCUS FREQ", "The Focus split point: below this ducks, above it stays." } },
        { "offset", { "OFFSET", "Slides the dip earlier or later in time (milliseconds)." } },
        { "output", { "OUTPUT", "Final level trim after the duck." } },
        { "threshold", { "THRESHOLD", "Audio trigger: how loud a hit in the key must rise to fire a duck." } },
        { "holdOff", { "HOLD-OFF", "Audio trigger: the shortest time between two ducks, so one hit fires once." } },
        { "triggerKey", { "KEY", "Audio trigger: what it listens to. Auto takes the sidechain when the host feeds it, otherwise the input." } },
        { "velocity", { "VELOCITY", "How far each note's or hit's velocity sets its duck's depth. 0% = every one ducks by Amount." } },
        { "invert", { "INVERT", "Invert: a sound mode, not a monitor - flip the duck into a rhythmic swell / gate. Open exactly ON the beat, "
                      "ducked off-beat; Curve shapes the swell, Hold sets how long it stays open." } },
        { "delta", { "DELTA", "Delta: a listening monitor, not a sound mode - solo exactly what the duck is removing (dry minus wet). "
                     "Use it to tune the pump, then switch it off. Independent of the Output trim." } },
        { "autoGain", { "AUTO-GAIN", "Auto-Gain: loudness-matched makeup derived from the duck shape (and the Focus band split), so A/B "
                        "stays fair without pumping artifacts." } },
        { "bypass", { "BYPASS", "Bypass: click-free true bypass (10 ms crossfade to the dry signal)." } },
    };

    // With the lookup of each id below, this keeps table and texts in step: a control added to the
    // table fails here until its caption and tooltip are entered above.
    ASSERT_EQ (dune::controlTable().size(), expected.size());

    for (const auto& row : dune::controlTable())
    {
        SCOPED_TRACE (row.parameterId);
        // Must stay ahead of at(), which throws for a missing key; the assertion ends the test
        // with the id in the trace instead.
        ASSERT_EQ (expected.count (row.parameterId), 1u);
        const auto [caption, tip] = expected.at (row.parameterId);
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ (row.caption, caption);
        EXPECT_STREQ (row.tooltip, tip);
        EXPECT_NE (processor.parameterTree.getParameter (row.parameterId), nullptr);

        // The real control: the hover help finds the tooltip on it, screen readers its caption.
        if (auto* knob = editor->findKnob (row.parameterId))
        {
            EXPECT_EQ (knob->slider.getTooltip(), tip);
            EXPECT_EQ (knob->slider.getTitle(), caption);
            EXPECT_EQ (knob->nameLabel.getText(), caption);
            // The look of the real control is compared with the artwork its table row asks for.
            // The checks after the loop name some controls outright, so a wrong entry in the
            // table, which would agree with itself here, is still noticed for those.
            EXPECT_EQ (knob->isBipolar(), row.artwork == dune::ControlArtwork::bipolarKnob);
        }
        else
        {
            auto* button = editor->findSwitch (row.parameterId);
            ASSERT_NE (button, nullptr);
            EXPECT_EQ (button->getTooltip(), tip);
            EXPECT_EQ (button->getTitle(), caption);
            EXPECT_EQ (button->getButtonText(), caption);
            EXPECT_EQ (button->isDanger(), row.artwork == dune::ControlArtwork::dangerSwitch);
        }
    }

    EXPECT_TRUE (editor->findSwitch ("bypass")->isDanger());
    // These three have a neutral middle: groove and offset shift in two directions, and output
    // trims up or down.
    EXPECT_TRUE (editor->findKnob ("groove")->isBipolar() && editor->findKnob ("offset")->isBipolar()
                 && editor->findKnob ("output")->isBipolar());
    EXPECT_FALSE (editor->findKnob ("amount")->isBipolar());
    EXPECT_TRUE (widget<juce::ComboBox> (*editor, "presetBox").getTitle().isNotEmpty());
    EXPECT_TRUE (widget<juce::ComboBox> (*editor, "triggerBox").getTitle().isNotEmpty());
    for (auto* b : { &widget<juce::TextButton> (*editor, "abButton"), &widget<juce::TextButton> (*editor, "copyButton"), &widget<juce::TextButton> (*editor, "helpButton"), &widget<juce::TextButton> (*editor, "menuButton"), &widget<juce::TextButton> (*editor, "advancedButton") })
        EXPECT_TRUE (b->getTitle().isNotEmpty()) << b->getButtonText();
}

TEST_F (EditorLayoutTest, TriggerBoxWritesHostSyncInTheKitsFontAndItFits)
{
    auto& box = widget<juce::ComboBox> (*editor, "triggerBox");
    ASSERT_EQ (box.getText(), "Host Sync");

    // The combo box gives no direct access to the label that shows its text, so it is looked for
    // among the children by type.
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

TEST_F (EditorLayoutTest, TriggerBoxOffersHostSyncMidiAndAudioOverTwoParameters)
{
    auto& box = widget<juce::ComboBox> (*editor, "triggerBox");
    // The count is asserted first because the next line reads by position: index 2 is the third
    // entry, the one whose id is 3.
    ASSERT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getItemText (2), "Audio");

    // Each entry sets both parameters; Audio leaves the trigger mode as it was.
    const struct { int item; float triggerMode, audioTrigger; } steps[] = {
        { 3, 0.0f, 1.0f }, { 2, 1.0f, 0.0f }, { 3, 1.0f, 1.0f }, { 2, 1.0f, 0.0f }, { 1, 0.0f, 0.0f },
    };

    // The order of the steps matters. Audio is chosen once from Host Sync and once from MIDI, and
    // the mode has to read 0 the first time and 1 the second, which shows that Audio keeps it. The
    // entries chosen after Audio must also switch audioTrigger off again.
    for (const auto& step : steps)
    {
        box.setSelectedId (step.item, juce::sendNotificationSync);
        EXPECT_EQ (rawParam ("triggerMode"), step.triggerMode) << step.item;
        EXPECT_EQ (rawParam ("audioTrigger"), step.audioTrigger) << step.item;
    }

    // And the box shows what the host automates.
    processor.parameterTree.getParameter ("audioTrigger")->setValueNotifyingHost (1.0f);
    // The text is read straight after the change with no messages pumped, so the box has to follow
    // within the call. Trigger mode is 0 at this point, which shows that audioTrigger decides the
    // text when it is on.
    EXPECT_EQ (box.getText(), "Audio");
    processor.parameterTree.getParameter ("audioTrigger")->setValueNotifyingHost (0.0f);
    // With audioTrigger off again the mode counts: the normalised value 1.0 is the last choice,
    // MIDI.
    processor.parameterTree.getParameter ("triggerMode")->setValueNotifyingHost (1.0f);
    EXPECT_EQ (box.getText(), "MIDI");
}

TEST_F (EditorLayoutTest, PresetBoxListsThePrograms)
{
    ASSERT_EQ (widget<juce::ComboBox> (*editor, "presetBox").getNumItems(), processor.getNumPrograms());
    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        // Ids are the program index plus one, because a combo box reserves id 0 for no selection.
        // Code that turns a selection into a program has to take the one off again.
        EXPECT_EQ (widget<juce::ComboBox> (*editor, "presetBox").getItemId (i), i + 1);
        EXPECT_EQ (widget<juce::ComboBox> (*editor, "presetBox").getItemText (i), processor.getProgramName (i));
    }
    EXPECT_EQ (widget<juce::ComboBox> (*editor, "presetBox").getSelectedId(), processor.getCurrentProgram() + 1);
    // The editor's own record of the shown preset is a plain program index, without the offset
    // used for the ids.
    EXPECT_EQ (editor->getShownPreset(), processor.getCurrentProgram());
}

TEST (UiScaleFit, NeverLargerThanTheChoiceOrTheDisplayNorSmallerThanTheSmallestScale)
{
    // The expected scale is the smallest of the request, width / 900 and height / canvas height,
    // raised to 0.75 if it falls below. For 1.25 in 1000 x 800 that is the least of 1.25, 1.111
    // and 1.117, so the width decides. In 640 x 480 the height would allow 0.670, and 0.75 is used
    // although it does not fit. An empty area counts as no display and leaves the request as it
    // is; treating it as a size of zero would give 0.75.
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
