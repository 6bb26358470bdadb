#pragma once

#include "AbCompare.h"
#include "BrandLogo.h"
#include "ControlTable.h"
#include "EditorLayout.h"
#include "InfoBubble.h"
#include "PresetBox.h"
#include "RefreshLogic.h"
#include "TriggerChoice.h"
#include "UserPresetMenu.h"

#include "plugin/DuneProcessor.h"
#include "plugin/Parameters.h"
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

    Every knob and switch comes from one row of the control table (ControlTable.h). The refresh
    tick reads what the processor publishes, decides what to show with refresh::decide and
    pushes the result into the widgets. The editor writes back only through parameters and the
    processor's stored settings. The declaration order is the construction order, so the
    attachments die before the controls they bind. */
class DuneEditor : public juce::AudioProcessorEditor
{
public:
    explicit DuneEditor (DuneProcessor&);
    ~DuneEditor() override;

    void resized() override;

    /** The user's choice of size: clamps to 0.75 … 2.0, stores it in the processor (and so in
        the project) and shows the scale fitted to the display the editor is on. */
    void applyUiScale (float scale);

    /** Fits the user's scale to the display the editor is on now and resizes: min (choice,
        max (fit, 0.75)). Runs on construction (main display: not on screen yet), when the
        editor first appears on screen and whenever it lands on another display. Never writes
        the processor, so a small or temporary screen cannot change the project's size. */
    void fitToDisplay();

    /** For a wrapper window that shows the editor below a strip of its own: `logicalPixels` of
        canvas-space height (scaled with the editor) above the editor, which the fit counts as
        part of the height that must fit on the display. 0 by default; negative counts as 0.
        The editor's own size stays canvas × scale: the wrapper adds the strip itself, at
        `getUiScale()`. */
    void setExtraCanvasHeight (int logicalPixels);
    void layoutContent (juce::Rectangle<int> area);
    /** Follows the ADVANCED button: shows or hides the panel and fits the new height. */
    void toggleAdvanced();
    /** Sets the ADVANCED button and follows it, as a click would. */
    void setAdvancedOpen (bool open);
    void showHelp (int tab);
    void setVisualiserValue (int target, float value);

    /** One refresh tick: read, decide, show, then the hover help. The refresh timer calls it
        only while the editor is showing; public so that tests can step it without waiting. */
    void timerCallback();

    /** The knob or switch a control-table row built for a parameter; null for other ids. */
    embervault::gui::EmberKnob* findKnob (juce::StringRef parameterId) const noexcept;
    embervault::gui::EmberButton* findSwitch (juce::StringRef parameterId) const noexcept;

    /** What the refresh tick remembers, and how often it copied the processor's history (it
        should only when new columns arrived). */
    const refresh::TickMemory& getTickMemory() const noexcept { return tickMemory; }
    int getHistoryCopies() const noexcept { return historyCopies; }

    const AbCompare& getAbCompare() const noexcept { return abCompare; }

    /** Every widget carries its role as component ID: the member name ("presetBox",
        "advancedButton", …) or, for the control table's knobs and switches, the parameter id.
        Tests, pictures and benchmarks find widgets by it instead of reaching into members. */
    juce::Component* findWidget (juce::StringRef componentId) const;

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

    /** The scale the window shows: the user's choice fitted to the display. */
    float getUiScale() const noexcept { return uiScale; }
    /** The user's choice, as the processor stores it and the UI Size menu ticks it. */
    float getRequestedUiScale() const noexcept { return processor.getUiScale(); }
    bool isAdvancedOpen() const noexcept { return advancedOpen; }
    int getCanvasHeight() const noexcept { return Canvas::heightFor (advancedOpen); }
    HelpOverlay* getHelpOverlay() const noexcept { return helpOverlay.get(); }

    /** The selected preset as the box shows it (the tick updates it when the host changes it). */
    int getShownPreset() const noexcept { return shownPreset; }
    UserPresetMenu& getUserPresetMenu() const noexcept { return *userPresets; }

private:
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
    int extraCanvasHeight = 0;
    juce::Rectangle<int> fittedDisplayArea;
    bool advancedOpen = false;

    std::unique_ptr<BrandLogo> brandLogo;
    juce::Label productLabel;
    embervault::gui::EmberFrame frame;
    embervault::gui::DuneVisualiser visualiser;
    embervault::gui::EmberMeter inputMeter, outputMeter;
    embervault::gui::InfoReadout gainReductionReadout, outputReadout;

    std::unique_ptr<InfoBubble> infoBubble;
    embervault::gui::EmberStatusChip statusChip;
    PresetBox presetBox;
    int shownPreset = -1;
    std::unique_ptr<UserPresetMenu> userPresets;    // the box's list and the user-preset actions

    /** The footer's 18-pixel trigger box writes its text in the kit's font at a size that fits,
        not the framework's default combo font. Declared before the box, so it outlives it. */
    struct FooterComboLookAndFeel : juce::LookAndFeel_V4
    {
        static constexpr float fontHeight = 11.0f;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
    };
    FooterComboLookAndFeel footerComboLook;
    juce::ComboBox triggerBox;
    juce::TextButton abButton { "A" }, copyButton { "COPY" }, helpButton { "?" }, menuButton { "SET" };
    juce::TextButton advancedButton { "ADVANCED" };
    std::array<juce::Label, kNumAdvancedSections> sectionTitles;   // in kAdvancedSections' order
    std::array<juce::Label, kNumAdvancedSections - 1> separators;
    std::unique_ptr<HelpOverlay> helpOverlay;
    std::unique_ptr<TriggerChoice> triggerChoice;

    /** A control-table row made real: its widget, its parameter and the attachment between. */
    struct Control
    {
        const ControlRow& row;
        juce::RangedAudioParameter* parameter = nullptr;
        std::unique_ptr<embervault::gui::EmberKnob> knob;
        std::unique_ptr<embervault::gui::EmberButton> button;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachment;

        juce::Component& component() const noexcept;
    };

    void buildMainPanel();
    void buildControls();
    void nameWidgets();
    void buildAdvancedLabels();
    void buildHeader();
    void wireVisualiser();
    void buildFooter();
    void buildHeaderTools();

    refresh::Published readPublished();
    void show (const refresh::Published&, const refresh::Shown&);

    juce::RangedAudioParameter* parameterFor (int visualiserTarget) const;

    std::vector<Control> controls;
    AbCompare abCompare;
    const ParamPointers params;

    refresh::TickMemory tickMemory;
    HistorySnapshot historyCache {};
    int historyCopies = 0;
    embervault::gui::VisualiserState displayState {};

    /** Fits again when the editor gets a window, becomes visible, or moves onto another display
        (its own move or any parent's, such as a host window dragged to another screen). */
    struct DisplayWatcher : juce::ComponentMovementWatcher
    {
        explicit DisplayWatcher (DuneEditor& e) : juce::ComponentMovementWatcher (&e), editor (e) {}
        void componentMovedOrResized (bool wasMoved, bool) override;
        void componentPeerChanged() override { editor.fitToDisplay(); }
        void componentVisibilityChanged() override { editor.fitToDisplay(); }
        DuneEditor& editor;
    };
    std::unique_ptr<DisplayWatcher> displayWatcher;

    /** The 30 Hz tick, skipped while the window is not showing (closed, minimised, hidden by
        the host): nothing it would update can be seen. */
    struct RefreshTimer : juce::Timer
    {
        explicit RefreshTimer (DuneEditor& e) : editor (e) {}
        void timerCallback() override
        {
            if (editor.isShowing())
                editor.timerCallback();
        }
        DuneEditor& editor;
    };
    RefreshTimer refreshTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DuneEditor)
};
} // namespace dune
