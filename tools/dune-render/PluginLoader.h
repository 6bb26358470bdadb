#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace dune::render
{
/** The VST3 folders searched for Dune, in order: on Linux ~/.vst3, /usr/local/lib/vst3 and
    /usr/lib/vst3 (where the Debian package installs it); on Windows the common VST3 folder. */
juce::Array<juce::File> vst3SearchFolders();

/** What the loader opens for Dune installed in a VST3 folder: the bundle (on Windows the
    module inside it). */
juce::File duneIn (const juce::File& folder);

/** Dune in the first of these folders that holds it; if none does, where the first would hold it. */
juce::File firstInstalledDune (const juce::Array<juce::File>& folders);

/** The installed Dune that a plain `dune-render` loads: firstInstalledDune (vst3SearchFolders()). */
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
