#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace dune
{
/** The footer's trigger box: Host Sync, MIDI or Audio. Two parameters hold the choice, the
    trigger mode (Host Sync or MIDI, as Dune 1.0 saved and automated it) and the audio trigger,
    which takes over from both while it is on; the box shows and sets both. */
class TriggerChoice
{
public:
    /** The box's item ids. */
    enum Item
    {
        hostSync = 1,
        midi = 2,
        audio = 3
    };

    TriggerChoice (juce::ComboBox& box, juce::AudioProcessorValueTreeState& tree);
    ~TriggerChoice();

private:
    void show();
    void choose (int item);

    juce::ComboBox& box;
    std::unique_ptr<juce::ParameterAttachment> modeAttachment, audioAttachment;
    bool midiMode = false, audioOn = false;
};
} // namespace dune
