/*
 * Builds the plug-in window's widgets, binds them to processor parameters, and sizes and lays out
 * the result. The constructor runs the build steps, names the widgets, fits the window to the
 * display, and starts the display watcher and refresh timer last, when everything they touch
 * exists. All size changes go through fitToDisplay, which picks the scale; resized then applies it
 * as one transform on scaledContent, and layoutContent places the widgets in unscaled canvas
 * units. The ADVANCED state is shared by the button, advancedOpen and the frame's extra height,
 * which toggleAdvanced brings into step before it fits again. Drags in the display reach the
 * parameters through setVisualiserValue.
 */
#include "DuneEditor.h"

#include "ControlTexts.h"
#include "HelpOverlay.h"

#include "DuneBinaryData.h"
#include "engine/ParamSnapshot.h"
#include "plugin/Parameters.h"
#include "gui/Fonts.h"

#include <cmath>
#include <functional>

namespace dune
{
namespace Palette = embervault::gui::Palette;

// The refresh copies the engine's level history into the display column for column.
static_assert (embervault::gui::visualiserHistorySize == HistorySnapshot::numColumns,
               "the display shows exactly the columns the engine records");

namespace
{
// Handed to each knob together with the strip image, so the two must change together.
constexpr int knobFilmStripFrames = 128;

// The image cache hands back the already decoded image while it holds one, so asking again for
// each knob does not decode the PNG each time.
juce::Image knobFilmStrip()
{
    return juce::ImageCache::getFromMemory (DuneBinaryData::knob_macro_180_png, DuneBinaryData::knob_macro_180_pngSize);
}

juce::Image bigKnobScale()
{
    return juce::ImageCache::getFromMemory (DuneBinaryData::big_knob_scale_white_png,
                                            DuneBinaryData::big_knob_scale_white_pngSize);
}

juce::Image smallKnobScale()
{
    return juce::ImageCache::getFromMemory (DuneBinaryData::small_scale_white_png, DuneBinaryData::small_scale_white_pngSize);
}

// Leaves the button's "on" background alone; a toggling button such as ADVANCED sets that colour
// itself after this call.
void styleHeaderButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, Palette::surface);
    button.setColour (juce::TextButton::textColourOffId, Palette::textSecondary);
    button.setColour (juce::TextButton::textColourOnId, Palette::textPrimary);
}

void styleComboBox (juce::ComboBox& box, juce::Colour text, juce::Colour arrow, juce::Justification justification)
{
    box.setColour (juce::ComboBox::backgroundColourId, Palette::surface);
    box.setColour (juce::ComboBox::textColourId, text);
    box.setColour (juce::ComboBox::outlineColourId, Palette::outline);
    box.setColour (juce::ComboBox::arrowColourId, arrow);
    box.setJustificationType (justification);
}

/** The largest overlap of `area` with a display's whole area decides where the editor is; an
    editor that is not on screen yet counts as being on the main display. */
const juce::Displays::Display* displayShowing (juce::Rectangle<int> area)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* best = displays.getPrimaryDisplay();
    // Starting at zero with a strict comparison means an area that touches no display keeps the
    // main one, and a tie keeps the display found first.
    int bestOverlap = 0;

    for (const auto& display : displays.displays)
    {
        // Displays that do not meet the area give an empty rectangle, so they count 0. An editor
        // with 600 × 716 pixels on one screen and 300 × 716 on the next scores 429600 against
        // 214800 and belongs to the first.
        const auto overlap = display.totalArea.getIntersection (area);
        const int overlapArea = overlap.getWidth() * overlap.getHeight();

        if (overlapArea > bestOverlap)
        {
            bestOverlap = overlapArea;
            best = &display;
        }
    }

    // Null when the desktop reports no display, so callers check. The pointer leads into the
    // desktop's own list: use it at once and do not store it.
    return best;
}
} // namespace

DuneEditor::DuneEditor (DuneProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner),
      visualiser (accent, Palette::input, Palette::output),
      inputMeter (Palette::input),
      outputMeter (accent),
      gainReductionReadout ("GAIN REDUCTION", accent),
      outputReadout ("OUTPUT", Palette::output),
      abCompare (owner.parameterTree),
      params (ParamPointers::fromTree (owner.parameterTree))
{
    // Zero extra height matches advancedOpen, which starts false; the two must agree before the
    // first layout.
    frame.setAccent (accent);
    frame.setExtraPanelHeight (0);
    scaledContent.addAndMakeVisible (frame);
    // The background, panels and glows only change with the size or the ADVANCED panel.
    frame.setBufferedToImage (true);

    // The order of these calls is also the stacking order inside scaledContent, because a child
    // added later lies above the earlier ones.
    buildMainPanel();
    buildControls();
    buildAdvancedLabels();

    scaledContent.addAndMakeVisible (statusChip);
    scaledContent.addAndMakeVisible (presetBox);

    buildHeader();
    wireVisualiser();
    buildFooter();
    buildHeaderTools();

    // Added hidden; showHelp gives it its tab and bounds and makes it visible.
    helpOverlay = std::make_unique<HelpOverlay> (accent);
    scaledContent.addChildComponent (*helpOverlay);

    // Everything above lives in the scaled container; the frame is its bottom-most child and
    // the help overlay its top-most.
    addAndMakeVisible (scaledContent);

    // A direct child of the editor, so the canvas transform does not scale it and it is positioned
    // in editor pixels.
    infoBubble = std::make_unique<InfoBubble>();
    addChildComponent (*infoBubble);

    // Must follow the build steps, since it reads the brandLogo and infoBubble pointers as they
    // are now.
    nameWidgets();
    // Gives the editor its first size, which lays everything out. The watcher is created
    // afterwards, so this first fit does not call back into it.
    fitToDisplay();
    displayWatcher = std::make_unique<DisplayWatcher> (*this);
    refreshTimer.startTimer (refresh::periodMs);
    reminder.attachTo (*this);
}

DuneEditor::~DuneEditor()
{
    // The timer and the watcher both hold a reference to the editor and call into it, so they stop
    // before any widget is destroyed.
    refreshTimer.stopTimer();
    displayWatcher.reset();
    // Clears the box's link to footerComboLook while both objects still exist.
    triggerBox.setLookAndFeel (nullptr);
}

void DuneEditor::buildMainPanel()
{
    scaledContent.addAndMakeVisible (visualiser);
    scaledContent.addAndMakeVisible (gainReductionReadout);
    scaledContent.addAndMakeVisible (outputReadout);

    // Gain reduction ticks at 12, 24 and 36 dB of its 48 dB scale; output ticks at −24, −12, −6
    // and 0 dB of its −60 … +6 dB scale, with 0 dBFS emphasised.
    gainReductionReadout.setTicks ({ 0.25f, 0.5f, 0.75f }, -1.0f);
    // Positions are fractions of the 66 dB span, (dB + 60) / 66: −24 dB gives 36 / 66 = 6/11 and 0
    // dB gives 60 / 66 = 10/11. The second argument picks the emphasised tick; the −1 above
    // matches none of the gain reduction ticks.
    outputReadout.setTicks ({ 6.0f / 11.0f, 8.0f / 11.0f, 9.0f / 11.0f, 10.0f / 11.0f }, 10.0f / 11.0f);
    gainReductionReadout.setTooltip (ControlTexts::gainReductionTip);
    outputReadout.setTooltip (ControlTexts::outputReadoutTip);
    gainReductionReadout.setTitle ("GAIN REDUCTION");
    outputReadout.setTitle ("OUTPUT");

    for (auto* meter : { &inputMeter, &outputMeter })
    {
        scaledContent.addAndMakeVisible (*meter);
        meter->setRefreshRate (refresh::ticksPerSecond);
    }

    inputMeter.setLabel ("IN");
    outputMeter.setLabel ("OUT");
    inputMeter.setTitle ("IN");
    outputMeter.setTitle ("OUT");
    inputMeter.setTooltip (ControlTexts::inputMeterTip);
    outputMeter.setTooltip (ControlTexts::outputMeterTip);
}

// Covers the widgets held as members; knobs and switches already got their parameter id in
// buildControls. A new member widget needs an entry here before findWidget can find it.
void DuneEditor::nameWidgets()
{
    const std::pair<juce::Component*, const char*> widgets[] = {
        { &scaledContent, "scaledContent" }, { brandLogo.get(), "brandLogo" }, { &productLabel, "productLabel" },
        { &frame, "frame" }, { &visualiser, "visualiser" }, { &inputMeter, "inputMeter" }, { &outputMeter, "outputMeter" },
        { &gainReductionReadout, "gainReductionReadout" }, { &outputReadout, "outputReadout" },
        { infoBubble.get(), "infoBubble" }, { &statusChip, "statusChip" }, { &presetBox, "presetBox" },
        { &triggerBox, "triggerBox" }, { &abButton, "abButton" }, { &copyButton, "copyButton" },
        { &helpButton, "helpButton" }, { &menuButton, "menuButton" }, { &advancedButton, "advancedButton" },
    };

    // brandLogo stays null when there is no wordmark to show, so empty entries are skipped.
    for (const auto& [widget, id] : widgets)
        if (widget != nullptr)
            widget->setComponentID (id);

    for (size_t i = 0; i < kNumAdvancedSections; ++i)
        sectionTitles[i].setComponentID (kAdvancedSections[i].titleId);

    // Numbered from 1: four sections have three rules between them, "separator1" to "separator3".
    for (size_t i = 0; i < separators.size(); ++i)
        separators[i].setComponentID ("separator" + juce::String (i + 1));
}

// Walks the tree depth first from the editor's children and returns the first match, hidden
// widgets included, or null. The editor itself is not tested. The lambda is held in a
// std::function so that it can call itself by name.
juce::Component* DuneEditor::findWidget (juce::StringRef componentId) const
{
    std::function<juce::Component* (const juce::Component&)> search = [&] (const juce::Component& parent) -> juce::Component* {
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID() == componentId)
                return child;
            if (auto* found = search (*child))
                return found;
        }
        return nullptr;
    };

    return search (*this);
}

// buildControls fills exactly one of the two pointers, depending on the row's artwork. Calling
// this before either is set would dereference null.
juce::Component& DuneEditor::Control::component() const noexcept
{
    if (knob != nullptr)
        return *knob;

    return *button;
}

void DuneEditor::buildControls()
{
    auto& tree = processor.parameterTree;
    controls.reserve (controlTable().size());

    for (const auto& row : controlTable())
    {
        // Keeps a reference to the row, not a copy, so the loop must run over the table itself.
        // The parameter is null for an id the tree does not know; the widget is then still built,
        // but without an attachment.
        Control control { row, tree.getParameter (row.parameterId), {}, {}, {}, {} };

        if (row.isKnob())
        {
            // Only the big knob takes the large ring; small and bipolar knobs share the small one.
            auto scale = row.artwork == ControlArtwork::bigKnob ? bigKnobScale() : smallKnobScale();
            control.knob = std::make_unique<embervault::gui::EmberKnob> (row.caption, knobFilmStrip(), knobFilmStripFrames,
                                                                          accent, scale);
            control.knob->setBipolar (row.artwork == ControlArtwork::bipolarKnob);
            // The tooltip sits on the dial itself, so hovering the dial finds it; screen readers
            // name the dial by its caption.
            control.knob->slider.setTooltip (row.tooltip);
            control.knob->slider.setTitle (row.caption);

            if (control.parameter != nullptr)
                control.sliderAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                    tree, row.parameterId, control.knob->slider);
        }
        else
        {
            // Each switch toggles itself on click (the kit's buttons do so by default). Its own
            // tooltip also stops it inventing one from its text.
            control.button = std::make_unique<embervault::gui::EmberButton> (row.caption, accent);
            control.button->setDanger (row.artwork == ControlArtwork::dangerSwitch);
            control.button->setTooltip (row.tooltip);
            control.button->setTitle (row.caption);

            if (control.parameter != nullptr)
                control.buttonAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
                    tree, row.parameterId, *control.button);
        }

        // The same id the parameter has, so findWidget can find a control by its parameter id.
        control.component().setComponentID (row.parameterId);

        // ADVANCED controls start hidden, in line with advancedOpen; toggleAdvanced shows them.
        if (row.panel() == ControlPanel::advanced)
            scaledContent.addChildComponent (control.component());
        else
            scaledContent.addAndMakeVisible (control.component());

        // Moving is fine for the attachments: they refer to widgets on the heap, whose addresses
        // stay the same when the owning pointers move into the vector.
        controls.push_back (std::move (control));
    }
}

// Also null for a switch's id: its row matches, but its knob pointer is empty. The comparison
// through StringRef is by text, not by address.
embervault::gui::EmberKnob* DuneEditor::findKnob (juce::StringRef parameterId) const noexcept
{
    for (const auto& control : controls)
        if (parameterId == juce::StringRef (control.row.parameterId))
            return control.knob.get();

    return nullptr;
}

// The counterpart of findKnob: a knob's id finds its row but returns an empty button pointer.
embervault::gui::EmberButton* DuneEditor::findSwitch (juce::StringRef parameterId) const noexcept
{
    for (const auto& control : controls)
        if (parameterId == juce::StringRef (control.row.parameterId))
            return control.button.get();

    return nullptr;
}

void DuneEditor::buildAdvancedLabels()
{
    // Title i belongs to section i of the table; nameWidgets and layoutContent rely on the same
    // order.
    for (size_t i = 0; i < kNumAdvancedSections; ++i)
    {
        auto* label = &sectionTitles[i];
        label->setText (kAdvancedSections[i].title, juce::dontSendNotification);
        label->setColour (juce::Label::textColourId, Palette::textDim);
        label->setFont (embervault::gui::makeFont (10.5f, embervault::gui::FontStyle::bold));
        label->setJustificationType (juce::Justification::centred);
        label->setBorderSize ({});
        label->setInterceptsMouseClicks (false, false);
        scaledContent.addChildComponent (*label);
    }

    // The rules are labels without text, seen only through their background fill. Like the titles,
    // they start hidden and let clicks through.
    for (auto& separator : separators)
    {
        separator.setColour (juce::Label::backgroundColourId, Palette::outline.withAlpha ((juce::uint8) 0x8c));
        separator.setInterceptsMouseClicks (false, false);
        scaledContent.addChildComponent (separator);
    }
}

void DuneEditor::buildHeader()
{
    // Without a wordmark no logo is created, which is why nameWidgets and layoutContent test the
    // pointer.
    if (auto wordmark = BrandLogo::createWordmark())
    {
        brandLogo = std::make_unique<BrandLogo> (std::move (wordmark),
                                                 juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
        scaledContent.addAndMakeVisible (*brandLogo);
    }

    productLabel.setText ("Dune", juce::dontSendNotification);
    productLabel.setColour (juce::Label::textColourId, Palette::textSecondary);
    productLabel.setFont (embervault::gui::makeFont (13.0f));
    productLabel.setBorderSize ({});
    productLabel.setInterceptsMouseClicks (false, false);
    scaledContent.addAndMakeVisible (productLabel);
}

// Translates the display's integer drag target into a parameter. Unknown targets give null, and so
// may the tree, so each caller checks before use.
juce::RangedAudioParameter* DuneEditor::parameterFor (int visualiserTarget) const
{
    switch (visualiserTarget)
    {
        case (int) embervault::gui::VisualiserTarget::amount: return processor.parameterTree.getParameter (ParamIds::amount);
        case (int) embervault::gui::VisualiserTarget::length: return processor.parameterTree.getParameter (ParamIds::length);
        case (int) embervault::gui::VisualiserTarget::offset: return processor.parameterTree.getParameter (ParamIds::offset);
        default: return nullptr;
    }
}

void DuneEditor::wireVisualiser()
{
    // The Offset drag's range and step come from the parameter itself.
    if (const auto* offset = processor.parameterTree.getParameter (ParamIds::offset))
    {
        const auto& range = offset->getNormalisableRange();
        // The display takes one magnitude for both directions, so the larger end counts: a range
        // of −30 to 80 would give 80.
        displayState.offsetRangeMs = juce::jmax (std::abs (range.start), std::abs (range.end));
        displayState.offsetStepMs = range.interval;
    }

    // Beats and names are matched by index, so kLengthBeats and lengthChoiceNames() must keep the
    // same order and count.
    juce::Array<float> beats;
    for (auto b : kLengthBeats)
        beats.add (b);

    visualiser.setLengthChoices (lengthChoiceNames(), beats);

    // Begin and end bracket the value changes of one drag, so the host can treat them as a single
    // gesture. Each begin needs its end on the same target.
    visualiser.onGestureStart = [this] (int target) {
        if (auto* parameter = parameterFor (target))
            parameter->beginChangeGesture();
    };
    visualiser.onValueChange = [this] (int target, float value) { setVisualiserValue (target, value); };
    visualiser.onGestureEnd = [this] (int target) {
        if (auto* parameter = parameterFor (target))
            parameter->endChangeGesture();
    };

    statusChip.setStatus ("HOST SYNC", accent);
}

// Turns a dragged value into a legal parameter value and reports it to the host. The unit depends
// on the target: a fraction for amount, an index into the choices for length, the parameter's own
// unit for offset.
void DuneEditor::setVisualiserValue (int target, float value)
{
    auto* parameter = parameterFor (target);
    // A NaN would pass through the clamps below, as every comparison with it is false, so
    // non-finite values are dropped here.
    if (parameter == nullptr || ! std::isfinite (value))
        return;

    const auto& range = parameter->getNormalisableRange();
    float plain = 0.0f;

    if (target == (int) embervault::gui::VisualiserTarget::amount)
        plain = juce::jlimit (0.0f, 1.0f, value);
    else if (target == (int) embervault::gui::VisualiserTarget::length)
        plain = (float) juce::jlimit (0, lengthChoiceNames().size() - 1, juce::roundToInt (value));
    else
        plain = juce::jlimit (range.start, range.end, value);

    // The host call expects 0 … 1, so the value is snapped in plain units first and normalised
    // afterwards. With a linear range of −50 to 50 in steps of 0.5, 12.3 would snap to 12.5 and be
    // sent as 0.625.
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plain)));
}

void DuneEditor::buildFooter()
{
    styleComboBox (triggerBox, Palette::textSecondary, accent, juce::Justification::centred);
    triggerBox.setLookAndFeel (&footerComboLook);
    triggerBox.setTooltip (ControlTexts::triggerTip);
    triggerBox.setTitle ("Trigger source");
    scaledContent.addAndMakeVisible (triggerBox);

    triggerChoice = std::make_unique<TriggerChoice> (triggerBox, processor.parameterTree);

    // The button flips its state before onClick runs, so toggleAdvanced already reads the new
    // state and must not flip it again.
    advancedButton.setClickingTogglesState (true);
    styleHeaderButton (advancedButton);
    // Comes on top of styleHeaderButton, which does not set this colour: the accent at about 30 %
    // opacity (76 of 255) while the panel is open.
    advancedButton.setColour (juce::TextButton::buttonOnColourId, accent.withAlpha ((juce::uint8) 0x4c));
    advancedButton.setTooltip (ControlTexts::advancedTip);
    advancedButton.setTitle ("ADVANCED");
    advancedButton.onClick = [this] { toggleAdvanced(); };
    scaledContent.addAndMakeVisible (advancedButton);
}

juce::Font DuneEditor::FooterComboLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return embervault::gui::makeFont (fontHeight);
}

void DuneEditor::buildHeaderTools()
{
    styleComboBox (presetBox, Palette::textPrimary, accent, juce::Justification::centredLeft);
    presetBox.setTitle ("Preset");

    shownPreset = processor.getCurrentProgram();
    userPresets = std::make_unique<UserPresetMenu> (processor, presetBox, scaledContent);
    userPresets->fillBox();
    // Assigned after fillBox, so no handler is in place while the list is being filled.
    presetBox.onChange = [this] { presetBoxChanged(); };

    const std::tuple<juce::TextButton*, const char*, const char*> tools[] = {
        { &abButton, ControlTexts::abTip, "A/B compare" },
        { &copyButton, ControlTexts::copyTip, "Copy to the other A/B slot" },
        { &helpButton, ControlTexts::helpTip, "Help" },
        { &menuButton, ControlTexts::menuTip, "Settings menu" },
    };

    for (const auto& [button, tip, title] : tools)
    {
        styleHeaderButton (*button);
        button->setTooltip (tip);
        button->setTitle (title);
        scaledContent.addAndMakeVisible (*button);
    }

    // Replaces the initial "A" with the name of the slot that is really active.
    abButton.setButtonText (abCompare.getActiveName());

    abButton.onClick = [this] { switchAbSlot(); };
    copyButton.onClick = [this] { copyToOtherSlot(); };
    menuButton.onClick = [this] { showSettingsMenu(); };
    helpButton.onClick = [this] { showHelp (0); };
}

void DuneEditor::applyUiScale (float scale)
{
    // The processor keeps the choice, clamped to 0.75 … 2.0 (a scale that is not a number means 100 %).
    processor.setUiScale (scale);
    // The fit reads the choice back from the processor, so it works with the stored, clamped value
    // and not with the argument.
    fitToDisplay();
}

void DuneEditor::setExtraCanvasHeight (int logicalPixels)
{
    extraCanvasHeight = juce::jmax (0, logicalPixels);
    fitToDisplay();
}

// Picks the scale for the current display and the current panel state, then makes sure resized
// runs. It only reads the processor's choice. With the panel closed, a scale of 1.25 gives 1125 ×
// 895 pixels; open, 1125 × 1065.
void DuneEditor::fitToDisplay()
{
    const int canvasHeight = getCanvasHeight();
    const float requestedUiScale = getRequestedUiScale();
    // Stands as it is when no display is reported.
    uiScale = requestedUiScale;

    if (const auto* display = displayShowing (getScreenBounds()))
    {
        // The whole area is remembered because the watcher compares it to recognise a change of
        // display; the fit uses the user area, which leaves out space such as a task bar.
        fittedDisplayArea = display->totalArea;
        // The extra strip counts only towards what must fit: with 40 pixels of strip the fit
        // checks 756, while the editor's own height below still comes from 716.
        uiScale = fitUiScale (requestedUiScale, display->userArea, canvasHeight + extraCanvasHeight);
    }

    const int width = juce::roundToInt ((float) Canvas::width * uiScale);
    const int height = juce::roundToInt ((float) canvasHeight * uiScale);

    // setSize does nothing for an unchanged size, so resized is called by hand. Scales of 1.0 and
    // 1.0004, for example, both round to 900 × 716.
    if (getWidth() == width && getHeight() == height)
        resized();     // same pixel size, but the transform may still have changed
    else
        setSize (width, height);
}

void DuneEditor::DisplayWatcher::componentMovedOrResized (bool wasMoved, bool)
{
    // Resizes are the fit's own doing; only a move can put the editor on another display.
    if (! wasMoved)
        return;

    // Moves within one display end here. After a change, the fit stores the new area, so later
    // moves on that display do not fit again.
    if (const auto* display = displayShowing (editor.getScreenBounds()))
        if (display->totalArea != editor.fittedDisplayArea)
            editor.fitToDisplay();
}

void DuneEditor::resized()
{
    // Scaling starts from the top-left corner, and the bounds below begin at 0, 0, so the content
    // stays aligned with the window: at 1.5, a child at x = 100 appears at 150.
    scaledContent.setTransform (uiScale == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale (uiScale));
    scaledContent.setBounds (0, 0, Canvas::width, getCanvasHeight());
    // Called directly because scaledContent is a plain component that lays out nothing itself; the
    // area is in canvas units, not window pixels.
    layoutContent (scaledContent.getLocalBounds());

    if (helpOverlay != nullptr)
        helpOverlay->setBounds (0, 0, Canvas::width, getCanvasHeight());
}

void DuneEditor::layoutContent (juce::Rectangle<int> area)
{
    frame.setBounds (area);
    // The frame's extra height tells the layout whether the ADVANCED panel is open, so it must be
    // set before a layout runs.
    const auto layout = computeEditorLayout (area, frame.getExtraPanelHeight());

    if (brandLogo != nullptr)
        brandLogo->setBounds (layout.brandLogo);

    productLabel.setBounds (layout.productLabel);
    presetBox.setBounds (layout.presetBox);
    abButton.setBounds (layout.abButton);
    copyButton.setBounds (layout.copyButton);
    helpButton.setBounds (layout.helpButton);
    menuButton.setBounds (layout.menuButton);

    inputMeter.setBounds (layout.inputMeter);
    outputMeter.setBounds (layout.outputMeter);
    visualiser.setBounds (layout.visualiser);
    gainReductionReadout.setBounds (layout.gainReductionReadout);
    outputReadout.setBounds (layout.outputReadout);

    advancedButton.setBounds (layout.advancedButton);
    triggerBox.setBounds (layout.triggerBox);
    statusChip.setBounds (layout.statusChip);

    // With the panel closed, the ADVANCED controls are hidden and keep their old bounds, and the
    // layout is not asked for theirs.
    for (const auto& control : controls)
        if (control.row.panel() != ControlPanel::advanced || layout.hasAdvancedPanel)
            control.component().setBounds (layout.boundsFor (control.row));

    if (layout.hasAdvancedPanel)
    {
        for (size_t i = 0; i < sectionTitles.size(); ++i)
            sectionTitles[i].setBounds (layout.sectionTitles[i]);

        for (size_t i = 0; i < separators.size(); ++i)
            separators[i].setBounds (layout.separators[i]);
    }
}

// Takes the button's state as the truth and brings everything else into line with it. Running it
// twice with the same state changes nothing further.
void DuneEditor::toggleAdvanced()
{
    advancedOpen = advancedButton.getToggleState();
    frame.setExtraPanelHeight (advancedOpen ? Canvas::advancedPanelHeight : 0);
    // The frame is drawn from a buffered image, which has to be marked stale for the panel to
    // appear or vanish.
    frame.repaint();

    for (const auto& control : controls)
        if (control.row.panel() == ControlPanel::advanced)
            control.component().setVisible (advancedOpen);

    for (auto& title : sectionTitles)
        title.setVisible (advancedOpen);

    for (auto& separator : separators)
        separator.setVisible (advancedOpen);

    // Comes last: the fit reads advancedOpen through getCanvasHeight (716 or 852) and the layout
    // reads the frame's extra height, both set above.
    fitToDisplay();
}

void DuneEditor::setAdvancedOpen (bool open)
{
    // Sent without notification, so onClick stays quiet and the explicit call below is the only
    // one.
    advancedButton.setToggleState (open, juce::dontSendNotification);
    toggleAdvanced();
}

void DuneEditor::showHelp (int tab)
{
    if (helpOverlay == nullptr)
        return;

    helpOverlay->selectTab (tab);
    // Set again on each opening, so the overlay covers the canvas at its present height, with or
    // without the ADVANCED panel.
    helpOverlay->setBounds (0, 0, Canvas::width, getCanvasHeight());
    helpOverlay->setVisible (true);
    helpOverlay->toFront (true);
    // Comes after the overlay is made visible, because a hidden component cannot take the keyboard
    // focus.
    helpOverlay->grabKeyboardFocus();
}
} // namespace dune
