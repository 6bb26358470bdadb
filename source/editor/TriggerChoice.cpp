/*
 * Keeps one combo box in step with two parameters. A parameter change sets a flag through its
 * attachment and show selects the matching item without a notification; a pick by the user goes
 * through choose, which writes the parameters. The silent selection keeps the two directions from
 * looping.
 */
#include "TriggerChoice.h"

#include "plugin/ParameterTable.h"

namespace dune
{
TriggerChoice::TriggerChoice (juce::ComboBox& comboBox, juce::AudioProcessorValueTreeState& tree)
    : box (comboBox)
{
    box.clear (juce::dontSendNotification);
    box.addItem ("Host Sync", hostSync);
    box.addItem ("MIDI", midi);
    box.addItem ("Audio", audio);

    // A missing parameter leaves its attachment null: its flag stays false and choose skips it.
    if (auto* parameter = tree.getParameter (ParamIds::triggerMode))
        modeAttachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float value) {
            midiMode = value >= 0.5f;
            show();
        });

    if (auto* parameter = tree.getParameter (ParamIds::audioTrigger))
        audioAttachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float value) {
            audioOn = value >= 0.5f;
            show();
        });

    box.onChange = [this] { choose (box.getSelectedId()); };

    if (modeAttachment != nullptr)
        modeAttachment->sendInitialUpdate();
    if (audioAttachment != nullptr)
        audioAttachment->sendInitialUpdate();
}

TriggerChoice::~TriggerChoice()
{
    // The handler captures this object, so the box, which must still exist here, may not keep it.
    box.onChange = nullptr;
}

void TriggerChoice::show()
{
    box.setSelectedId (audioOn ? audio : (midiMode ? midi : hostSync), juce::dontSendNotification);
}

void TriggerChoice::choose (int item)
{
    if (item < hostSync || item > audio)
        return;

    // Audio leaves the trigger mode as it was, so switching Audio off returns to it.
    if (item != audio && modeAttachment != nullptr && midiMode != (item == midi))
        modeAttachment->setValueAsCompleteGesture (item == midi ? 1.0f : 0.0f);

    // Going from Audio over MIDI to Host Sync changes both parameters; one that is already right
    // gets no gesture.
    if (audioAttachment != nullptr && audioOn != (item == audio))
        audioAttachment->setValueAsCompleteGesture (item == audio ? 1.0f : 0.0f);
}
} // namespace dune
