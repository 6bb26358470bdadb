// What an LV2 host sees when it scans and loads the built Dune.lv2: the URI sessions are saved
// under, buses and MIDI, the parameters as the VST3 shows them, and the ten presets.

#include "HostedLv2.h"
#include "support/HostedDune.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>

#include <map>

using namespace dune::lv2_test;

namespace
{
struct OurParameter
{
    const char* identifier;
    bool isSwitch;      // on/off, described to LV2 hosts as a boolean
};

const OurParameter ourParameters[] = {
    { "amount", false }, { "length", false }, { "attack", false }, { "hold", false }, { "curve", false },
    { "groove", false }, { "mix", false }, { "output", false }, { "focus", false }, { "focusFreq", false },
    { "offset", false }, { "triggerMode", false }, { "invert", true }, { "bypass", true }, { "delta", true },
    { "autoGain", true },
    { "feel", false }, { "velocity", false }, { "audioTrigger", true }, { "triggerKey", false }, // Dune 1.1
    { "threshold", false }, { "holdOff", false }
};

/** The scale points the bundle's Turtle gives a parameter, value to label, read with lilv
    as any LV2 host reads them. */
std::map<float, std::string> scalePointsInBundle (const char* identifier)
{
    std::map<float, std::string> points;
    auto* world = lilv_world_new();
    const auto bundlePath = juce::File::addTrailingSeparator (builtLv2Bundle().getFullPathName());
    auto* bundle = lilv_new_file_uri (world, nullptr, bundlePath.toRawUTF8());
    lilv_world_load_bundle (world, bundle);

    auto* plugin = lilv_new_uri (world, duneLv2Uri().toRawUTF8());
    lilv_world_load_resource (world, plugin);

    auto* parameter = lilv_new_uri (world, (duneLv2Uri() + ":" + identifier).toRawUTF8());
    auto* scalePoint = lilv_new_uri (world, LILV_NS_LV2 "scalePoint");
    auto* label = lilv_new_uri (world, LILV_NS_RDFS "label");
    auto* value = lilv_new_uri (world, LILV_NS_RDF "value");

    auto* nodes = lilv_world_find_nodes (world, parameter, scalePoint, nullptr);

    LILV_FOREACH (nodes, it, nodes)
    {
        const auto* point = lilv_nodes_get (nodes, it);
        auto* pointLabel = lilv_world_get (world, point, label, nullptr);
        auto* pointValue = lilv_world_get (world, point, value, nullptr);

        if (pointLabel != nullptr && pointValue != nullptr)
            points[lilv_node_as_float (pointValue)] = lilv_node_as_string (pointLabel);

        lilv_node_free (pointLabel);
        lilv_node_free (pointValue);
    }

    lilv_nodes_free (nodes);

    for (auto* node : { bundle, plugin, parameter, scalePoint, label, value })
        lilv_node_free (node);

    lilv_world_free (world);
    return points;
}

std::vector<juce::String> programNames (juce::AudioPluginInstance& plugin)
{
    std::vector<juce::String> names;

    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        names.push_back (plugin.getProgramName (i));

    std::sort (names.begin(), names.end());
    return names;
}

// Hosted through JUCE: see HostedLv2Test.
struct Lv2Identity : HostedLv2Test {};
struct Lv2Parameters : HostedLv2Test {};
struct Lv2Programs : HostedLv2Test {};
} // namespace

TEST_F (Lv2Identity, scannerFindsDuneByQuillbourneUnderItsFixedUri)
{
    const auto description = describeBuiltDuneLv2();
    ASSERT_NE (description, nullptr);

    // Sessions store this URI: it must never follow a build setting.
    EXPECT_EQ (description->fileOrIdentifier, "https://quillbourne.com/plugins/dune");
    EXPECT_EQ (description->name, "Dune");
    EXPECT_EQ (description->manufacturerName, "Quillbourne");
    EXPECT_EQ (description->pluginFormatName, "LV2");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);

    const auto manifest = builtLv2Bundle().getChildFile ("manifest.ttl").loadFileAsString();
    EXPECT_TRUE (manifest.contains ("<https://quillbourne.com/plugins/dune>\n\ta lv2:Plugin")) << manifest;
}

TEST_F (Lv2Identity, acceptsMidiProducesNoneAndHasNoLatency)
{
    auto plugin = loadBuiltDuneLv2();
    ASSERT_NE (plugin, nullptr);

    dune::host_test::expectStereoEffectTakingMidiWithoutLatency (*plugin);
}

TEST_F (Lv2Parameters, oursWithTheVst3sNamesDefaultsAndTexts)
{
    auto lv2 = loadBuiltDuneLv2();
    auto vst3 = dune::host_test::loadBuiltDune();
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3, nullptr);

    // The VST3's defaults in plain units, as the processor saves them.
    juce::MemoryBlock vst3Project;
    vst3->getStateInformation (vst3Project);
    const auto vst3Defaults = dune::host_test::processorStateIn (vst3Project);
    ASSERT_NE (vst3Defaults, nullptr);

    for (const auto& [identifier, isSwitch] : ourParameters)
    {
        SCOPED_TRACE (identifier);
        auto* ours = lv2Parameter (*lv2, identifier);
        auto* reference = dune::host_test::hostedParameter (*vst3, identifier);
        ASSERT_NE (ours, nullptr);
        ASSERT_NE (reference, nullptr);

        EXPECT_EQ (ours->getName (128), reference->getName (128));
        EXPECT_EQ (ours->isDiscrete(), reference->isDiscrete());
        EXPECT_EQ (ours->isBoolean(), isSwitch);

        // LV2 parameters carry plain values; the host shows a number for continuous ones.
        const auto plainDefault = dune::host_test::savedValue (*vst3Defaults, identifier);
        const auto lv2DefaultText = ours->getText (ours->getDefaultValue(), 128);

        if (! reference->isDiscrete())
        {
            EXPECT_NEAR (lv2DefaultText.getDoubleValue(), plainDefault, 1.0e-4) << lv2DefaultText;
            continue;
        }

        // Choices and switches: one scale point per step, named as the VST3 names the step,
        // and the default on the same step.
        const auto steps = reference->getNumSteps();
        EXPECT_EQ (ours->getNumSteps(), steps);
        EXPECT_NEAR (ours->getDefaultValue(), reference->getDefaultValue(), 1.0e-6f);

        const auto points = scalePointsInBundle (identifier);
        ASSERT_EQ (static_cast<int> (points.size()), steps);

        for (int step = 0; step < steps; ++step)
        {
            const auto normalised = static_cast<float> (step) / static_cast<float> (steps - 1);
            ASSERT_EQ (points.count (static_cast<float> (step)), 1u) << "a scale point at the step's own value, " << step;
            EXPECT_EQ (points.at (static_cast<float> (step)), reference->getText (normalised, 128).toStdString());
        }

        if (isSwitch)
            EXPECT_EQ (ours->getText (ours->getDefaultValue(), 128), reference->getText (reference->getDefaultValue(), 128));
    }

    // Ours, plus the host's own switch for the plug-in's lv2:enabled port.
    EXPECT_EQ (lv2->getParameters().size(), static_cast<int> (std::size (ourParameters)) + 1);
}

TEST_F (Lv2Programs, theTenFactoryPresetsAndOneAppliesInsideThePlugin)
{
    auto lv2 = loadBuiltDuneLv2();
    auto vst3 = dune::host_test::loadBuiltDune();
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3, nullptr);

    ASSERT_EQ (lv2->getNumPrograms(), 10);
    EXPECT_EQ (programNames (*lv2), programNames (*vst3));

    int utilitySafe = -1;

    for (int i = 0; i < lv2->getNumPrograms(); ++i)
        if (lv2->getProgramName (i) == "Utility Safe")
            utilitySafe = i;

    ASSERT_GE (utilitySafe, 0);
    lv2->setCurrentProgram (utilitySafe);
    dune::host_test::deliverParameterChanges (*lv2);

    juce::MemoryBlock saved;
    lv2->getStateInformation (saved);
    const auto state = processorStateInLv2 (saved);
    ASSERT_NE (state, nullptr) << saved.toString();

    EXPECT_NEAR (dune::host_test::savedValue (*state, "output"), -1.0, 1.0e-4);
    EXPECT_NEAR (dune::host_test::savedValue (*state, "amount"), 0.4, 1.0e-4);
    EXPECT_NEAR (dune::host_test::savedValue (*state, "length"), 3.0, 1.0e-4);
    EXPECT_EQ (state->getIntAttribute ("selectedPreset", -1), 8);

    // The host hears of the new values from the plug-in, too.
    EXPECT_NEAR (lv2Parameter (*lv2, "amount")->getValue(), 0.4f, 1.0e-4f);
}
