#pragma once

#include "SourcePlayer.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace dune::standalone
{
/** The app's audio path on the device: the chosen source and the transport feed Dune through
    JUCE's AudioProcessorPlayer (buses, MIDI collection, the processor's callback lock), with the
    transport as Dune's play head. MIDI from every enabled input, and the notes the Trigger button
    fires, reach the processor through the player's MIDI collector. */
class StandaloneAudio final : public juce::AudioIODeviceCallback
{
public:
    StandaloneAudio (juce::AudioProcessor& processor, juce::AudioDeviceManager& devices);
    ~StandaloneAudio() override;

    SourcePlayer& getSourcePlayer() noexcept { return sources; }

    /** One note-on now, then its note-off, as a MIDI keyboard would send. */
    void fireTriggerNote();

    /** Message thread: opens a file as the source. Empty when it worked; otherwise the message
        for the strip, and the previous source keeps playing. */
    juce::String openFile (const juce::File& file);

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceStopped() override;

private:
    juce::AudioProcessor& processor;
    juce::AudioDeviceManager& deviceManager;
    juce::AudioProcessorPlayer player;
    SourcePlayer sources;
    juce::AudioFormatManager formats;
    juce::AudioBuffer<float> input;
    double deviceRate = 44100.0;
};
} // namespace dune::standalone
