#pragma once

#include "BrandLogo.h"
#include "EditorLayout.h"
#include "InfoBubble.h"

#include "plugin/DuneProcessor.h"
#include "gui/DuneVisualiser.h"
#include "gui/EmberButton.h"
#include "gui/EmberFrame.h"
#include "gui/EmberKnob.h"
#include "gui/EmberMeter.h"
#include "gui/EmberStatusChip.h"
#include "gui/EmbeddedTypeface.h"
#include "gui/InfoReadout.h"
#include "gui/Palette.h"
#include "release/Reminder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace dune
{
class HelpOverlay;

/** Dune's window. Builds every control from the widget kit, binds it to its parameter, lays the
    design out on a 900 × 716 canvas (900 × 852 with the ADVANCED panel) scaled as a whole by the
    UI scale, and refreshes what it shows from the processor 30 times a second.

    The editor writes back only through parameters and the processor's stored settings. Its
    children are public so that the refresh, menu and help code (and the tests) can reach them;
    the declaration order is the construction order, so the attachments die before the controls
    they bind. */
class DuneEditor : public juce::AudioProcessorEditor,
                   private juce::Timer
{
public:
    explicit DuneEditor (DuneProcessor&);
    ~DuneEditor() override;

    void resized() override;

    /** Clamps to 0.75 … 2.0, fits the canvas onto the display the editor is on, stores the
        result in the processor and resizes. */
    void applyUiScale (float scale);
    void layoutContent (juce::Rectangle<int> area);
    void toggleAdvanced();
    void showHelp (int tab);
    void setVisualiserValue (int target, float value);

    /** One refresh tick: meters, history, display, readouts, status, preset box, knob texts and
        hover help. Public so that tests can step it without waiting for the timer. */
    void timerCallback() override;

    /** Hover help from the real keyboard modifiers and mouse position. */
    void updateHoverHelp();
    /** Hover help for a given modifier state and pointer position in editor pixels. */
    void updateHoverHelp (bool modifierHeld, juce::Point<int> mouseInEditor);

    // Header tools
    void showSettingsMenu();
    void handleMenuResult (int id);
    void resetAllToDefault();
    void copySupportInfo();
    void openWebsite();
    void switchAbSlot();
    void copyToOtherSlot();
    void presetBoxChanged();

    /** The text "Copy support info" puts on the clipboard. */
    juce::String makeSupportInfo() const;
    /** The settings menu as the SET button shows it. */
    juce::PopupMenu buildSettingsMenu() const;

    float getUiScale() const noexcept { return uiScale; }
    bool isAdvancedOpen() const noexcept { return advancedOpen; }
    int getCanvasHeight() const noexcept { return Canvas::heightFor (advancedOpen); }
    HelpOverlay* getHelpOverlay() const noexcept { return helpOverlay.get(); }

    // The support reminder card: the first member, so it is destroyed last; attached at the end
    // of construction, when it becomes the top-most direct child (never scaled).
    quillbourne::release::Reminder reminder;
    juce::SharedResourcePointer<embervault::gui::EmbeddedTypefaceAsDefault> embeddedTypefaceAsDefault;   // text in every widget

    // The processor this editor shows (hides the base class's plain AudioProcessor reference).
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow-field")
    DuneProcessor& processor;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    const juce::Colour accent { embervault::gui::Palette::accent };

    juce::Component scaledContent;
    float uiScale = 1.0f;
    bool advancedOpen = false;

    std::unique_ptr<BrandLogo> brandLogo;
    juce::Label productLabel;
    embervault::gui::EmberFrame frame;
    embervault::gui::DuneVisualiser visualiser;
    embervault::gui::EmberMeter inputMeter, outputMeter;
    embervault::gui::InfoReadout gainReductionReadout, outputReadout;

    embervault::gui::EmberKnob amountKnob, lengthKnob, curveKnob, grooveKnob, mixKnob;
    embervault::gui::EmberKnob attackKnob, holdKnob, focusKnob, focusFreqKnob, offsetKnob, outputKnob;
    embervault::gui::EmberButton invertButton, deltaButton, autoGainButton, bypassButton;

    std::unique_ptr<InfoBubble> infoBubble;
    embervault::gui::EmberStatusChip statusChip;
    juce::ComboBox presetBox;
    int shownPreset = -1;

    // Refresh state: what the tick showed last, and the countdowns of its highlights.
    int signalFixedTicks = 0;
    int bufferSafeTicks = 0;
    float shownPhase = 0.0f;
    int shownCycle = 0;
    float shownCycleSeconds = 0.5f;
    HistorySnapshot historyCache {};
    float grHeldDb = 0.0f;
    float outHeldDb = -60.0f;
    float lastAmount = -1.0f;
    int amountChangeTicks = 0;
    int historyCopies = 0;      // how often the tick copied the history (it should only on change)

    juce::ComboBox triggerBox;
    juce::TextButton abButton { "A" }, copyButton { "COPY" }, helpButton { "?" }, menuButton { "SET" };
    std::array<juce::ValueTree, 2> abSlots;
    int activeSlot = 0;
    juce::TextButton advancedButton { "ADVANCED" };
    juce::Label envelopeTitle, focusTitle, outputTitle;
    std::array<juce::Label, 2> separators;
    std::unique_ptr<HelpOverlay> helpOverlay;

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> triggerAttachment;

    /** The eleven knobs in parameter order: amount, length, curve, groove, mix, attack, hold,
        focus, focusFreq, offset, output. */
    std::array<embervault::gui::EmberKnob*, 11> knobsInParameterOrder() noexcept;
    static const std::array<const char*, 11>& knobParameterIds() noexcept;

private:
    void buildMainPanel();
    void buildKnobs();
    void buildAdvancedLabels();
    void buildSwitches();
    void buildHeader();
    void attachParameters();
    void wireVisualiser();
    void buildFooter();
    void buildHeaderTools();

    void refreshDisplay (const EngineSnapshot& engine, bool present, bool bypass, std::int32_t previousCount);
    void refreshReadouts (bool present, float outputPeak, float deepestNewGain);
    void refreshStatus (bool midiMode, bool transportPlaying);
    void refreshPresetBox();
    void refreshKnobTexts();

    juce::RangedAudioParameter* parameterFor (int visualiserTarget) const;

    embervault::gui::VisualiserState displayState {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DuneEditor)
};
} // namespace dune
