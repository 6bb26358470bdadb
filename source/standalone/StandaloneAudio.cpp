/*
 * Connects the audio device, the sources and the processor. The constructor wires them up and the
 * destructor undoes it; in between, the device callback has the sources fill an input buffer, runs
 * the player on it and advances the transport. The buffer gets its size when a device starts, and
 * that size also limits how much is processed in one go.
 */
#include "StandaloneAudio.h"

#include "AudioFileLoading.h"

namespace dune::standalone
{
StandaloneAudio::StandaloneAudio (juce::AudioProcessor& processorToPlay, juce::AudioDeviceManager& devices)
    : processor (processorToPlay), deviceManager (devices)
{
    registerReadableFormats (formats);
    processor.setPlayHead (&sources);
    player.setProcessor (&processor);
    deviceManager.addMidiInputDeviceCallback ({}, &player);
    // Comes last because a device that is already open starts calling back at once, and by then
    // the play head and processor must be in place.
    deviceManager.addAudioCallback (this);
}

StandaloneAudio::~StandaloneAudio()
{
    // Audio callbacks stop first, so no block can run while the processor and play head are being
    // detached.
    deviceManager.removeAudioCallback (this);
    deviceManager.removeMidiInputDeviceCallback ({}, &player);
    player.setProcessor (nullptr);
    processor.setPlayHead (nullptr);
}

void StandaloneAudio::fireTriggerNote()
{
    // The collector expects time stamps in seconds on the millisecond counter's clock, hence the
    // factor. The note-off is stamped 0.1 s after the note-on.
    const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    auto& collector = player.getMidiMessageCollector();
    collector.addMessageToQueue (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100).withTimeStamp (now));
    collector.addMessageToQueue (juce::MidiMessage::noteOff (1, 60).withTimeStamp (now + 0.1));
}

juce::String StandaloneAudio::openFile (const juce::File& file)
{
    auto decoded = decodeAudioFile (file, formats);

    if (! decoded.isValid())
        return decoded.message;

    sources.getFileSource().setAudio (decoded.audio, decoded.sampleRate);
    // Selected only after the clip is in place, so the audio thread doesn't switch to a file
    // source that has nothing to play.
    sources.setSource (SourceKind::file);
    return {};
}

void StandaloneAudio::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    deviceRate = device->getCurrentSampleRate();
    // At least one sample, because the callback steps by this size and a step of zero would never
    // end.
    const auto blockSize = juce::jmax (1, device->getCurrentBufferSizeSamples());
    input.setSize (2, blockSize);
    sources.prepare (deviceRate, blockSize);
    player.audioDeviceAboutToStart (device);
}

void StandaloneAudio::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                        float* const* outputChannelData, int numOutputChannels,
                                                        int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    // Some devices deliver more than they announced: play such a block in announced-size pieces.
    const auto capacity = input.getNumSamples();
    float* outputs[8] {};
    const float* inputs[8] {};
    const auto numOutputs = juce::jmin (numOutputChannels, 8);
    const auto numInputs = juce::jmin (numInputChannels, 8);

    // With room for 512 samples, a block of 1200 is played as 512, 512 and 176.
    for (int start = 0; start < numSamples; start += capacity)
    {
        const auto count = juce::jmin (capacity, numSamples - start);

        for (int c = 0; c < numOutputs; ++c)
            outputs[c] = outputChannelData[c] + start;
        for (int c = 0; c < numInputs; ++c)
            inputs[c] = inputChannelData[c] + start;

        // All three calls run for each piece, so every piece gets the transport position at its
        // own start.
        sources.fillInput (inputs, numInputs, input, count);
        player.audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), 2, outputs, numOutputs, count, context);
        sources.finishBlock (count);
    }
}

void StandaloneAudio::audioDeviceStopped()
{
    player.audioDeviceStopped();
}
} // namespace dune::standalone
