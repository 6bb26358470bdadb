// Saving and reloading a project the way a DAW does: the host asks the hosted instance for
// its state (the VST3 component's and controller's), and later gives it to a fresh instance.
// Host-side parameter objects can lag behind the plug-in, so the restored values are
// checked through a second save and through the audio.

#include "support/HostedDune.h"
#include "HostedParameters.h"
#include "Renderer.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

using namespace dune::host_test;

namespace
{
constexpr double sampleRate = 48000.0;

// Every parameter away from its default, each to a value no preset uses.
const std::vector<dune::render::ParameterSetting> changedSettings = {
    { "amount", "0.83" }, { "length", "1/8" }, { "attack", "0.21" }, { "hold", "0.17" },
    { "curve", "0.74" }, { "groove", "-0.31" }, { "mix", "0.66" }, { "output", "-4.5" },
    { "focus", "0.4" }, { "focusFreq", "310" }, { "offset", "7.5" }, { "triggerMode", "Host Sync" },
    { "invert", "on" }, { "delta", "off" }, { "autoGain", "on" }, { "bypass", "off" }
};

// The plain values the settings above stand for, as the processor saves them.
const std::vector<std::pair<const char*, double>> savedPlainValues = {
    { "amount", 0.83 }, { "length", 2.0 }, { "attack", 0.21 }, { "hold", 0.17 }, { "curve", 0.74 },
    { "groove", -0.31 }, { "mix", 0.66 }, { "output", -4.5 }, { "focus", 0.4 }, { "focusFreq", 310.0 },
    { "offset", 7.5 }, { "triggerMode", 0.0 }, { "invert", 1.0 }, { "delta", 0.0 }, { "autoGain", 1.0 },
    { "bypass", 0.0 }
};

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

    return largest;
}
} // namespace

TEST (HostedState, aSavedProjectRestoresEveryParameterInAFreshInstance)
{
    auto original = loadBuiltDune (sampleRate, 512);
    ASSERT_NE (original, nullptr);
    ASSERT_TRUE (dune::render::applySettings (*original, changedSettings).isEmpty());
    deliverParameterChanges (*original);

    const auto project = savedProject (*original);
    const auto savedState = processorStateIn (project);
    ASSERT_NE (savedState, nullptr) << "the project data holds the processor's state";
    EXPECT_EQ (savedState->getTagName(), "PARAMETERS");

    for (const auto& [id, value] : savedPlainValues)
        EXPECT_NEAR (savedValue (*savedState, id), value, 1.0e-4) << id << " as saved";

    auto restored = loadBuiltDune (sampleRate, 512);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (project.getData(), static_cast<int> (project.getSize()));

    // A second save from the restored instance carries the same values and settings.
    const auto resavedState = processorStateIn (savedProject (*restored));
    ASSERT_NE (resavedState, nullptr);

    for (const auto& [id, value] : savedPlainValues)
        EXPECT_NEAR (savedValue (*resavedState, id), value, 1.0e-4) << id << " after the reload";

    for (const auto* attribute : { "stateVersion", "selectedPreset", "uiScale", "grResponseMs", "outResponseMs" })
    {
        EXPECT_TRUE (savedState->hasAttribute (attribute)) << attribute;
        EXPECT_EQ (resavedState->getStringAttribute (attribute), savedState->getStringAttribute (attribute)) << attribute;
    }
}

TEST (HostedState, aRestoredInstanceSoundsLikeTheOneThatWasSaved)
{
    const auto input = dune::render::makeTestSignal (sampleRate, 124.0, 2);

    auto original = loadBuiltDune (sampleRate, 480);
    ASSERT_NE (original, nullptr);
    ASSERT_TRUE (dune::render::applySettings (*original, changedSettings).isEmpty());
    const auto originalOutput = renderPlaying (*original, input);
    const auto project = savedProject (*original);

    auto restored = loadBuiltDune (sampleRate, 480);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (project.getData(), static_cast<int> (project.getSize()));
    const auto restoredOutput = renderPlaying (*restored, input);

    auto untouched = loadBuiltDune (sampleRate, 480);
    ASSERT_NE (untouched, nullptr);
    const auto defaultOutput = renderPlaying (*untouched, input);

    EXPECT_LT (largestDifference (restoredOutput, originalOutput), 1.0e-5f);
    EXPECT_GT (largestDifference (defaultOutput, originalOutput), 0.05f) << "the saved settings change the sound";
}

TEST (HostedState, foreignProjectDataLeavesTheInstanceWorking)
{
    auto plugin = loadBuiltDune (sampleRate, 512);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (dune::render::applySettings (*plugin, { { "amount", "0.7" } }).isEmpty());
    deliverParameterChanges (*plugin);

    // Random bytes, and a well-formed project whose component state is not ours.
    juce::MemoryBlock noise (4096);
    juce::Random random (1234);

    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = static_cast<char> (random.nextInt (256));

    plugin->setStateInformation (noise.getData(), static_cast<int> (noise.getSize()));

    juce::XmlElement foreign ("VST3PluginState");
    juce::MemoryBlock junk (noise.getData(), 300);
    foreign.createNewChildElement ("IComponent")->addTextElement (junk.toBase64Encoding());
    juce::MemoryBlock foreignProject;
    juce::AudioProcessor::copyXmlToBinary (foreign, foreignProject);
    plugin->setStateInformation (foreignProject.getData(), static_cast<int> (foreignProject.getSize()));

    const auto state = processorStateIn (savedProject (*plugin));
    ASSERT_NE (state, nullptr);
    EXPECT_NEAR (savedValue (*state, "amount"), 0.7, 1.0e-4) << "unreadable state is ignored";
}
