#include "DuneEditor.h"

#include "ControlTexts.h"
#include "HelpOverlay.h"
#include "RefreshLogic.h"

#include "DuneBinaryData.h"
#include "engine/ParamSnapshot.h"
#include "plugin/Parameters.h"
#include "gui/Fonts.h"

#include <cmath>

namespace dune
{
namespace Palette = embervault::gui::Palette;

namespace
{
constexpr int knobFilmStripFrames = 128;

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
    int bestOverlap = 0;

    for (const auto& display : displays.displays)
    {
        const auto overlap = display.totalArea.getIntersection (area);
        const int overlapArea = overlap.getWidth() * overlap.getHeight();

        if (overlapArea > bestOverlap)
        {
            bestOverlap = overlapArea;
            best = &display;
        }
    }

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
      amountKnob ("AMOUNT", knobFilmStrip(), knobFilmStripFrames, accent, bigKnobScale()),
      lengthKnob ("LENGTH", knobFilmStrip(), knobFilmStripFrames, accent, smallKnobScale()),
      curveKnob ("CURVE", knobFilmStrip(), knobFilmStripFrames, accent, smallKnobScale()),
      grooveKnob ("GROOVE", knobFilmStrip(), knobFilmStripFrames, accent, smallKnobScale()),
      mixKnob ("MIX", knobFilmStrip(), knobFilmStripFrames, accent, smallKnobScale()),
      attackKnob ("ATTACK", knobFilmStrip(), knobFilmStripFrames, accent, smallKnobScale()),
      holdKnob ("HOLD", knobFilmStrip(), knobFilmStripFrames, accent, smallKnobScale()),
      focusKnob ("FOCUS", knobFilmStrip(), knobFilmStripFrames, accent, smallKnobScale()),
      focusFreqKnob ("FOCUS FREQ", knobFilmStrip(), knobFilmStripFrames, accent, smallKnobScale()),
      offsetKnob ("OFFSET", knobFilmStrip(), knobFilmStripFrames, accent, smallKnobScale()),
      outputKnob ("OUTPUT", knobFilmStrip(), knobFilmStripFrames, accent, smallKnobScale()),
      invertButton ("INVERT", accent),
      deltaButton ("DELTA", accent),
      autoGainButton ("AUTO-GAIN", accent),
      bypassButton ("BYPASS", accent)
{
    frame.setAccent (accent);
    frame.setExtraPanelHeight (0);
    scaledContent.addAndMakeVisible (frame);
    // The background, panels and glows only change with the size or the ADVANCED panel.
    frame.setBufferedToImage (true);

    buildMainPanel();
    buildKnobs();
    buildAdvancedLabels();
    buildSwitches();

    scaledContent.addAndMakeVisible (statusChip);
    scaledContent.addAndMakeVisible (presetBox);

    buildHeader();
    attachParameters();
    wireVisualiser();
    buildFooter();
    buildHeaderTools();

    helpOverlay = std::make_unique<HelpOverlay> (accent);
    scaledContent.addChildComponent (*helpOverlay);

    // Everything above lives in the scaled container; the frame is its bottom-most child and
    // the help overlay its top-most.
    addAndMakeVisible (scaledContent);

    infoBubble = std::make_unique<InfoBubble>();
    addChildComponent (*infoBubble);

    requestedUiScale = limitUiScale (processor.getUiScale());
    fitToDisplay();
    displayWatcher = std::make_unique<DisplayWatcher> (*this);
    startTimer (refresh::periodMs);
    reminder.attachTo (*this);
}

DuneEditor::~DuneEditor()
{
    stopTimer();
    displayWatcher.reset();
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

void DuneEditor::buildKnobs()
{
    for (auto* knob : { &amountKnob, &lengthKnob, &curveKnob, &grooveKnob, &mixKnob })
        scaledContent.addAndMakeVisible (*knob);

    for (auto* knob : { &attackKnob, &holdKnob, &focusKnob, &focusFreqKnob, &offsetKnob, &outputKnob })
        scaledContent.addChildComponent (*knob);

    const std::pair<embervault::gui::EmberKnob*, const char*> tips[] = {
        { &amountKnob, ControlTexts::amountTip },   { &lengthKnob, ControlTexts::lengthTip },
        { &curveKnob, ControlTexts::curveTip },     { &grooveKnob, ControlTexts::grooveTip },
        { &mixKnob, ControlTexts::mixTip },         { &attackKnob, ControlTexts::attackTip },
        { &holdKnob, ControlTexts::holdTip },       { &focusKnob, ControlTexts::focusTip },
        { &focusFreqKnob, ControlTexts::focusFreqTip }, { &offsetKnob, ControlTexts::offsetTip },
        { &outputKnob, ControlTexts::outputTip },
    };

    // The tooltip sits on the dial itself, so hovering the dial finds it; screen readers name
    // the dial by its caption.
    for (const auto& [knob, tip] : tips)
    {
        knob->slider.setTooltip (tip);
        knob->slider.setTitle (knob->nameLabel.getText());
    }

    for (auto* knob : { &grooveKnob, &offsetKnob, &outputKnob })
        knob->setBipolar (true);
}

void DuneEditor::buildAdvancedLabels()
{
    const std::pair<juce::Label*, const char*> titles[] = {
        { &envelopeTitle, "ENVELOPE" }, { &focusTitle, "FOCUS" }, { &outputTitle, "OUTPUT" }
    };

    for (const auto& [label, text] : titles)
    {
        label->setText (text, juce::dontSendNotification);
        label->setColour (juce::Label::textColourId, Palette::textDim);
        label->setFont (embervault::gui::makeFont (10.5f, embervault::gui::FontStyle::bold));
        label->setJustificationType (juce::Justification::centred);
        label->setBorderSize ({});
        label->setInterceptsMouseClicks (false, false);
        scaledContent.addChildComponent (*label);
    }

    for (auto& separator : separators)
    {
        separator.setColour (juce::Label::backgroundColourId, Palette::outline.withAlpha ((juce::uint8) 0x8c));
        separator.setInterceptsMouseClicks (false, false);
        scaledContent.addChildComponent (separator);
    }
}

void DuneEditor::buildSwitches()
{
    // Each switch toggles itself on click (the kit's buttons do so by default).
    for (auto* button : { &invertButton, &deltaButton, &autoGainButton, &bypassButton })
    {
        scaledContent.addAndMakeVisible (*button);
        button->setTitle (button->getButtonText());
    }

    bypassButton.setDanger (true);
}

void DuneEditor::buildHeader()
{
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

const std::array<const char*, 11>& DuneEditor::knobParameterIds() noexcept
{
    static const std::array<const char*, 11> ids {
        ParamIds::amount, ParamIds::length, ParamIds::curve, ParamIds::groove, ParamIds::mix, ParamIds::attack,
        ParamIds::hold, ParamIds::focus, ParamIds::focusFreq, ParamIds::offset, ParamIds::output
    };
    return ids;
}

std::array<embervault::gui::EmberKnob*, 11> DuneEditor::knobsInParameterOrder() noexcept
{
    return { &amountKnob, &lengthKnob, &curveKnob, &grooveKnob, &mixKnob, &attackKnob,
             &holdKnob, &focusKnob, &focusFreqKnob, &offsetKnob, &outputKnob };
}

void DuneEditor::attachParameters()
{
    auto& tree = processor.parameterTree;
    const auto knobs = knobsInParameterOrder();

    for (size_t i = 0; i < knobs.size(); ++i)
        if (tree.getParameter (knobParameterIds()[i]) != nullptr)
            sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                tree, knobParameterIds()[i], knobs[i]->slider));

    const std::pair<const char*, juce::Button*> switches[] = {
        { ParamIds::invert, &invertButton }, { ParamIds::delta, &deltaButton },
        { ParamIds::autoGain, &autoGainButton }, { ParamIds::bypass, &bypassButton }
    };

    for (const auto& [id, button] : switches)
        if (tree.getParameter (id) != nullptr)
            buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, id, *button));
}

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
    juce::Array<float> beats;
    for (auto b : kLengthBeats)
        beats.add (b);

    visualiser.setLengthChoices (lengthChoiceNames(), beats);

    visualiser.onGestureStart = [this] (int target) {
        if (auto* parameter = parameterFor (target))
            parameter->beginChangeGesture();
    };
    visualiser.onValueChange = [this] (int target, float value) { setVisualiserValue (target, value); };
    visualiser.onGestureEnd = [this] (int target) {
        if (auto* parameter = parameterFor (target))
            parameter->endChangeGesture();
    };

    // Buttons set their own tooltips, which also stops them inventing one from their text.
    invertButton.setTooltip (ControlTexts::invertTip);
    deltaButton.setTooltip (ControlTexts::deltaTip);
    autoGainButton.setTooltip (ControlTexts::autoGainTip);
    bypassButton.setTooltip (ControlTexts::bypassTip);

    statusChip.setStatus ("HOST SYNC", accent);
}

void DuneEditor::setVisualiserValue (int target, float value)
{
    auto* parameter = parameterFor (target);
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

    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plain)));
}

void DuneEditor::buildFooter()
{
    triggerBox.addItem ("Host Sync", 1);
    triggerBox.addItem ("MIDI", 2);
    styleComboBox (triggerBox, Palette::textSecondary, accent, juce::Justification::centred);
    triggerBox.setLookAndFeel (&footerComboLook);
    triggerBox.setTooltip (ControlTexts::triggerTip);
    triggerBox.setTitle ("Trigger source");
    scaledContent.addAndMakeVisible (triggerBox);

    if (processor.parameterTree.getParameter (ParamIds::triggerMode) != nullptr)
        triggerAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            processor.parameterTree, ParamIds::triggerMode, triggerBox);

    advancedButton.setClickingTogglesState (true);
    styleHeaderButton (advancedButton);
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

    for (int i = 0; i < processor.getNumPrograms(); ++i)
        if (const auto name = processor.getProgramName (i); name.isNotEmpty())
            presetBox.addItem (name, i + 1);

    shownPreset = processor.getCurrentProgram();
    presetBox.setSelectedId (shownPreset + 1, juce::dontSendNotification);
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

    abSlots[0] = processor.parameterTree.copyState();
    abSlots[1] = abSlots[0].createCopy();
    activeSlot = 0;
    abButton.setButtonText ("A");

    abButton.onClick = [this] { switchAbSlot(); };
    copyButton.onClick = [this] { copyToOtherSlot(); };
    menuButton.onClick = [this] { showSettingsMenu(); };
    helpButton.onClick = [this] { showHelp (0); };
}

void DuneEditor::applyUiScale (float scale)
{
    // Clamped to 0.75 … 2.0; a scale that is not a number means 100 %.
    requestedUiScale = limitUiScale (scale);
    processor.setUiScale (requestedUiScale);
    fitToDisplay();
}

void DuneEditor::setExtraCanvasHeight (int logicalPixels)
{
    extraCanvasHeight = juce::jmax (0, logicalPixels);
    fitToDisplay();
}

void DuneEditor::fitToDisplay()
{
    const int canvasHeight = getCanvasHeight();
    uiScale = requestedUiScale;

    if (const auto* display = displayShowing (getScreenBounds()))
    {
        fittedDisplayArea = display->totalArea;
        uiScale = fitUiScale (requestedUiScale, display->userArea, canvasHeight + extraCanvasHeight);
    }

    const int width = juce::roundToInt ((float) Canvas::width * uiScale);
    const int height = juce::roundToInt ((float) canvasHeight * uiScale);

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

    if (const auto* display = displayShowing (editor.getScreenBounds()))
        if (display->totalArea != editor.fittedDisplayArea)
            editor.fitToDisplay();
}

void DuneEditor::resized()
{
    scaledContent.setTransform (uiScale == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale (uiScale));
    scaledContent.setBounds (0, 0, Canvas::width, getCanvasHeight());
    layoutContent (scaledContent.getLocalBounds());

    if (helpOverlay != nullptr)
        helpOverlay->setBounds (0, 0, Canvas::width, getCanvasHeight());
}

void DuneEditor::layoutContent (juce::Rectangle<int> area)
{
    frame.setBounds (area);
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
    amountKnob.setBounds (layout.amountKnob);
    gainReductionReadout.setBounds (layout.gainReductionReadout);
    outputReadout.setBounds (layout.outputReadout);

    lengthKnob.setBounds (layout.controlKnobs[0]);
    curveKnob.setBounds (layout.controlKnobs[1]);
    grooveKnob.setBounds (layout.controlKnobs[2]);
    mixKnob.setBounds (layout.controlKnobs[3]);

    invertButton.setBounds (layout.buttons[0]);
    deltaButton.setBounds (layout.buttons[1]);
    autoGainButton.setBounds (layout.buttons[2]);
    bypassButton.setBounds (layout.buttons[3]);

    advancedButton.setBounds (layout.advancedButton);
    triggerBox.setBounds (layout.triggerBox);
    statusChip.setBounds (layout.statusChip);

    if (layout.hasAdvancedPanel)
    {
        envelopeTitle.setBounds (layout.sectionTitles[0]);
        focusTitle.setBounds (layout.sectionTitles[1]);
        outputTitle.setBounds (layout.sectionTitles[2]);
        separators[0].setBounds (layout.separators[0]);
        separators[1].setBounds (layout.separators[1]);
        attackKnob.setBounds (layout.advancedKnobs[0]);
        holdKnob.setBounds (layout.advancedKnobs[1]);
        offsetKnob.setBounds (layout.advancedKnobs[2]);
        focusKnob.setBounds (layout.advancedKnobs[3]);
        focusFreqKnob.setBounds (layout.advancedKnobs[4]);
        outputKnob.setBounds (layout.advancedKnobs[5]);
    }
}

void DuneEditor::toggleAdvanced()
{
    advancedOpen = advancedButton.getToggleState();
    frame.setExtraPanelHeight (advancedOpen ? Canvas::advancedPanelHeight : 0);
    frame.repaint();

    for (auto* child : std::initializer_list<juce::Component*> { &attackKnob, &holdKnob, &focusKnob, &focusFreqKnob,
                                                                 &offsetKnob, &outputKnob, &envelopeTitle, &focusTitle,
                                                                 &outputTitle, &separators[0], &separators[1] })
        child->setVisible (advancedOpen);

    fitToDisplay();
}

void DuneEditor::showHelp (int tab)
{
    if (helpOverlay == nullptr)
        return;

    helpOverlay->selectTab (tab);
    helpOverlay->setBounds (0, 0, Canvas::width, getCanvasHeight());
    helpOverlay->setVisible (true);
    helpOverlay->toFront (true);
    helpOverlay->grabKeyboardFocus();
}
} // namespace dune
