#pragma once

// Loads the Dune.lv2 bundle built in this build tree through JUCE's LV2 hosting, the way an
// LV2 host does, and offers the few host-side operations the LV2 suites share. JUCE's
// message manager comes from the VST3 host-level support (support/HostedDune.h).

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

namespace dune::lv2_test
{
/** The bundle built by this build tree (never one installed in ~/.lv2 or /usr/lib/lv2). */
juce::File builtLv2Bundle();

/** The plug-in's LV2 URI, as the build gives it. */
juce::String duneLv2Uri();

/** A bundle other than the built one that declares Dune's URI in a folder JUCE's LV2 host always
    reads (none on a clean machine). Those folders come before any a test names, and lilv merges
    both bundles' descriptions, so such a copy decides which binary JUCE hosts. */
juce::File installedBundleHidingTheBuild();

/** The base of every test that hosts the built bundle through JUCE: where an installed Dune.lv2
    would be hosted in its place, the test skips and names it, rather than test the wrong binary. */
struct HostedLv2Test : ::testing::Test
{
    void SetUp() override;
};

/** The plug-in description JUCE's LV2 scanner reads for the built bundle (null, with a test
    failure, if the bundle does not describe Dune). */
std::unique_ptr<juce::PluginDescription> describeBuiltDuneLv2();

/** A fresh hosted instance of the built bundle (null, with a test failure, if it does not load). */
std::unique_ptr<juce::AudioPluginInstance> loadBuiltDuneLv2 (double sampleRate = 48000.0, int blockSize = 512);

/** The hosted LV2 parameter for Dune's parameter with this identifier (null if none). */
juce::AudioProcessorParameter* lv2Parameter (juce::AudioPluginInstance& plugin, const char* identifier);

/** The processor's state inside an LV2 host's saved state (null if it does not hold one). */
std::unique_ptr<juce::XmlElement> processorStateInLv2 (const juce::MemoryBlock& lv2State);

/** An LV2 host's saved state with the processor's state replaced by another one, as a session
    whose plug-in state was written by another format's wrapper. */
juce::MemoryBlock withProcessorState (const juce::MemoryBlock& lv2State, const juce::MemoryBlock& processorState);

} // namespace dune::lv2_test
