#pragma once

// Loads the Dune.vst3 bundle built in this build tree through JUCE's VST3 hosting, the way
// a DAW does, and offers the few host-side operations the host-level tests share.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace dune::host_test
{
/** The bundle built by this build tree (never the one installed in ~/.vst3), or the copy
    that the environment variable DUNE_VST3_BUNDLE names (on Windows: the module inside it). */
juce::File builtBundle();

/** Keeps JUCE's message manager alive for the rest of the test process; the calling
    thread becomes the message thread, as in a DAW. */
void initialiseJuce();

/** The plug-in description the VST3 scanner reads from the bundle. */
std::unique_ptr<juce::PluginDescription> describeBuiltDune();

/** A fresh hosted instance of the built bundle (null, with a test failure, if it does not load). */
std::unique_ptr<juce::AudioPluginInstance> loadBuiltDune (double sampleRate = 48000.0, int blockSize = 512);

/** Checks what any host sees of Dune once loaded: its name, MIDI in and none out, two channels
    in and out, and no latency once prepared. */
void expectStereoEffectTakingMidiWithoutLatency (juce::AudioPluginInstance& plugin);

/** The hosted parameter the plug-in created with this identifier (null if none). */
juce::AudioProcessorParameter* hostedParameter (juce::AudioPluginInstance& plugin, const char* identifier);

/** The normalised value a plain value has for the parameter, converted by the plug-in. */
float normalisedFor (juce::AudioPluginInstance& plugin, const char* identifier, const char* plainValue);

/** Runs two short silent blocks so that host-side parameter changes reach the plug-in, and the
    plug-in's answers reach the host, as they do in a DAW once playback or the audio engine runs. */
void deliverParameterChanges (juce::AudioPluginInstance& plugin, double sampleRate = 48000.0);

/** What a host saves for the instance in a project. */
juce::MemoryBlock savedProject (juce::AudioPluginInstance& plugin);

/** Renders `input` through the instance as a host playing at 124 bpm from a quarter past beat
    3, in blocks of 480 samples at 48 kHz. */
juce::AudioBuffer<float> renderPlaying (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input);

/** The processor state inside a hosted instance's saved project data: the VST3 host saves
    the component's and the controller's state; the component's begins with the
    processor's own binary XML ("PARAMETERS"). Null if the data does not hold it. */
std::unique_ptr<juce::XmlElement> processorStateIn (const juce::MemoryBlock& projectData);

/** A saved parameter's value from the processor state, or NaN if it is missing. */
double savedValue (const juce::XmlElement& state, const char* identifier);

/** The windowed gain of output over input (5 ms windows, dB) for each window whose input
    is not silent, with the window's centre time in seconds. */
std::vector<std::pair<double, double>> windowedGainDb (const juce::AudioBuffer<float>& input,
                                                       const juce::AudioBuffer<float>& output,
                                                       double sampleRate);

/** Checks, for each of the first `beats` beats, that the windowed gains (windowedGainDb) dip
    well below unity at the start of the beat and recover before the next one: the default
    duck, on the host's grid. */
void expectOneDipAtTheStartOfEachBeat (const std::vector<std::pair<double, double>>& gains, int beats, double beatSeconds);

} // namespace dune::host_test
