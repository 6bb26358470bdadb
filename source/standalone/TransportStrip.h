#pragma once

#include "SourceKind.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace dune::standalone
{
/** The strip above Dune's editor in the standalone app: Play/Stop, Return to start, tempo,
    the bar.beat position, the source, Open…, Loop, Trigger, the Audio/MIDI settings, and one
    line of messages. Laid out in logical pixels at the editor's width; the window scales it with
    the editor's UI scale. It only shows what it is told and reports what the user does. */
class TransportStrip final : public juce::Component
{
public:
    /** The strip's height in logical pixels: a row of controls and a row for the message. */
    static constexpr int logicalHeight = 60;

    TransportStrip();

    std::function<void()> onPlayToggled, onReturnToStart, onOpenFile, onTrigger, onShowSettings;
    std::function<void (double)> onTempoChanged;
    std::function<void (SourceKind)> onSourceChosen;
    std::function<void (bool)> onLoopChanged;

    void showPlaying (bool playing);
    void showTempo (double bpm);
    void showPosition (double ppq);
    void showSource (SourceKind kind);
    void showLooping (bool loop);
    void showTriggerButton (bool shown);
    void showMessage (const juce::String& text);

    juce::String getMessage() const { return message.getText(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton playButton { "Play" }, returnButton { "|<" }, openButton { "Open..." };
    juce::TextButton triggerButton { "Trigger" }, settingsButton { "Audio/MIDI..." };
    juce::ToggleButton loopButton { "Loop" };
    juce::Slider tempoSlider;
    juce::Label tempoLabel, positionLabel, message;
    juce::ComboBox sourceBox;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportStrip)
};
} // namespace dune::standalone
