#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace dune::render
{
/** The bundle a user installs: ~/.vst3/Dune.vst3. */
juce::File defaultPluginBundle();

/** The outcome of loading: an instance, or a one-line reason why there is none. */
struct LoadedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
};

/** Loads the first plug-in class of a VST3 bundle through JUCE's VST3 hosting, the way a
    DAW does. Must be called on the message thread (keep a ScopedJuceInitialiser_GUI alive). */
LoadedPlugin loadVst3Plugin (const juce::File& bundle, double sampleRate, int blockSize);
} // namespace dune::render
