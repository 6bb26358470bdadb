// Saved state and the bypass switch through the LV2 door: what a host saves restores exactly,
// a state written by the VST3 opens in the LV2 with every value, the user's BYPASS stays set,
// and a host's lv2:enabled switch still reaches it. Bad input never produces bad output.

#include "HostedLv2.h"
#include "support/HostedDune.h"
#include "HostedParameters.h"
#include "Renderer.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace dune::host_test;
using namespace dune::lv2_test;

namespace
{
constexpr double sampleRate = 48000.0;

// Every parameter away from its default, bypass on, set through the VST3.
const std::vector<dune::render::ParameterSetting> vst3Settings = {
    { "amount", "0.71" }, { "length", "1/16" }, { "attack", "0.33" }, { "hold", "0.12" },
    { "curve", "0.81" }, { "groove", "0.22" }, { "mix", "0.57" }, { "output", "3.5" },
    { "focus", "0.35" }, { "focusFreq", "220" }, { "offset", "-9" }, { "triggerMode", "MIDI" },
    { "invert", "on" }, { "delta", "on" }, { "autoGain", "on" }, { "bypass", "on" }
};

// The same settings as numbers, as the saved state holds them; a choice or switch is its index, so
// "1/16", "MIDI" and "on" all become 1. The two tables must be changed together.
const std::vector<std::pair<const char*, double>> vst3PlainValues = {
    { "amount", 0.71 }, { "length", 1.0 }, { "attack", 0.33 }, { "hold", 0.12 }, { "curve", 0.81 },
    { "groove", 0.22 }, { "mix", 0.57 }, { "output", 3.5 }, { "focus", 0.35 }, { "focusFreq", 220.0 },
    { "offset", -9.0 }, { "triggerMode", 1.0 }, { "invert", 1.0 }, { "delta", 1.0 }, { "autoGain", 1.0 },
    { "bypass", 1.0 }
};

// Reads the value out of a fresh save of the whole project, not from the live parameter. Without a
// processor state it returns NaN, which equals nothing, so the comparisons in the tests fail
// instead of passing by chance.
double savedLv2Value (juce::AudioPluginInstance& plugin, const char* identifier)
{
    const auto state = processorStateInLv2 (savedProject (plugin));
    return state != nullptr ? savedValue (*state, identifier) : std::numeric_limits<double>::quiet_NaN();
}

/** The largest gain change (dB) the plug-in made after its first 0.1 s (the bypass fade). */
double largestGainChangeAfterFade (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    double largest = 0.0;

    for (const auto& [time, db] : windowedGainDb (input, output, sampleRate))
        if (time > 0.1)
            largest = std::max (largest, std::abs (db));

    return largest;
}

// Hosted through JUCE: see HostedLv2Test.
struct Lv2State : HostedLv2Test {};
struct Lv2Bypass : HostedLv2Test {};
struct Lv2BadInput : HostedLv2Test {};
} // namespace

TEST_F (Lv2State, aVst3StateOpensInTheLv2WithEveryValueBypassIncluded)
{
    auto vst3 = loadBuiltDune (sampleRate, 512);
    auto lv2 = loadBuiltDuneLv2 (sampleRate, 512);
    ASSERT_NE (vst3, nullptr);
    ASSERT_NE (lv2, nullptr);

    ASSERT_TRUE (dune::render::applySettings (*vst3, vst3Settings).isEmpty());
    deliverParameterChanges (*vst3, sampleRate);
    const auto vst3State = processorStateIn (savedProject (*vst3));
    ASSERT_NE (vst3State, nullptr);

    // The VST3 state goes into the LV2's own saved project in place of its processor state, so it
    // is loaded along the path a session takes in the host.
    juce::MemoryBlock processorState;
    juce::AudioProcessor::copyXmlToBinary (*vst3State, processorState);
    const auto lv2Session = withProcessorState (savedProject (*lv2), processorState);
    lv2->setStateInformation (lv2Session.getData(), static_cast<int> (lv2Session.getSize()));
    deliverParameterChanges (*lv2);

    const auto lv2State = processorStateInLv2 (savedProject (*lv2));
    ASSERT_NE (lv2State, nullptr);

    for (const auto& [identifier, plain] : vst3PlainValues)
    {
        SCOPED_TRACE (identifier);
        EXPECT_NEAR (savedValue (*vst3State, identifier), plain, 1.0e-4) << "the VST3 saved it";
        EXPECT_NEAR (savedValue (*lv2State, identifier), plain, 1.0e-4) << "the LV2 restored it";
    }

    // The host hears the restored switches from the plug-in.
    EXPECT_EQ (lv2Parameter (*lv2, "bypass")->getValue(), 1.0f);
    EXPECT_EQ (lv2Parameter (*lv2, "triggerMode")->getValue(), 1.0f);

    // And the restored bypass holds while audio runs: the input passes unchanged.
    const auto input = dune::render::makeTestSignal (sampleRate, 124.0, 1);
    // 0.05 dB is a gain factor of about 1.006, far less than a working duck would cause.
    EXPECT_LT (largestGainChangeAfterFade (input, renderPlaying (*lv2, input)), 0.05);
    EXPECT_EQ (savedLv2Value (*lv2, "bypass"), 1.0);
}

TEST_F (Lv2State, whatTheHostSavesRestoresExactlyInAFreshInstance)
{
    auto original = loadBuiltDuneLv2 (sampleRate, 512);
    ASSERT_NE (original, nullptr);

    // Normalised values from 0 to 1, not plain ones: a host sets JUCE parameters this way.
    const std::pair<const char*, float> changes[] = {
        { "amount", 0.83f }, { "length", 0.5f }, { "curve", 0.74f }, { "output", 0.3f },
        { "focus", 0.4f }, { "offset", 0.6f }, { "invert", 1.0f }, { "autoGain", 1.0f }
    };

    for (const auto& [identifier, normalised] : changes)
        lv2Parameter (*original, identifier)->setValueNotifyingHost (normalised);

    deliverParameterChanges (*original);
    const auto saved = savedProject (*original);

    auto restored = loadBuiltDuneLv2 (sampleRate, 512);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    deliverParameterChanges (*restored);

    // Before is read from the saved bytes themselves, after from a second save made by the
    // restored instance, so the comparison covers a full save, load and save.
    const auto before = processorStateInLv2 (saved);
    const auto after = processorStateInLv2 (savedProject (*restored));
    ASSERT_NE (before, nullptr);
    ASSERT_NE (after, nullptr);
    // False means that the order of the attributes counts as well.
    EXPECT_TRUE (after->isEquivalentTo (before.get(), false)) << after->toString() << "\nwas\n" << before->toString();

    // Two equal states could both have missed a change, so the parameters are also compared with
    // the values that were set.
    for (const auto& [identifier, normalised] : changes)
        EXPECT_NEAR (lv2Parameter (*restored, identifier)->getValue(), normalised, 1.0e-4f) << identifier;

    const auto input = dune::render::makeTestSignal (sampleRate, 124.0, 2);
    const auto first = renderPlaying (*original, input);
    const auto second = renderPlaying (*restored, input);

    // Equality without tolerance: the restored instance must give the same samples. An ASSERT
    // stops at the first difference instead of reporting every later one.
    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (first.getSample (channel, i), second.getSample (channel, i)) << "channel " << channel << ", sample " << i;
}

TEST_F (Lv2Bypass, theUsersBypassStaysSetWhileTheHostRuns)
{
    auto plugin = loadBuiltDuneLv2 (sampleRate, 512);
    ASSERT_NE (plugin, nullptr);

    // The host connects lv2:enabled and leaves it enabled; the user switches BYPASS on.
    lv2Parameter (*plugin, "bypass")->setValueNotifyingHost (1.0f);

    const auto input = dune::render::makeTestSignal (sampleRate, 124.0, 2);
    EXPECT_LT (largestGainChangeAfterFade (input, renderPlaying (*plugin, input)), 0.05) << "the input passes unchanged";
    // Both are read after the audio ran, so a port that cleared BYPASS during a run would be
    // caught.
    EXPECT_EQ (lv2Parameter (*plugin, "bypass")->getValue(), 1.0f);
    EXPECT_EQ (savedLv2Value (*plugin, "bypass"), 1.0);
}

TEST_F (Lv2Bypass, theHostsEnabledSwitchReachesTheBypassWhenItChanges)
{
    auto plugin = loadBuiltDuneLv2 (sampleRate, 512);
    ASSERT_NE (plugin, nullptr);
    auto* hostSwitch = plugin->getBypassParameter(); // JUCE's host drives lv2:enabled with it
    ASSERT_NE (hostSwitch, nullptr);
    // If both were one parameter, the checks below would only read back what the test itself had
    // set.
    ASSERT_NE (hostSwitch, lv2Parameter (*plugin, "bypass"));

    // Prepared once: JUCE's host re-creates an LV2 instance in prepareToPlay and restores its
    // ports from the saved state, which would drop a port change made just before.
    plugin->prepareToPlay (sampleRate, 64);
    juce::AudioBuffer<float> silence (2, 64);
    juce::MidiBuffer midi;

    for (const auto bypassed : { 1.0f, 0.0f, 1.0f })
    {
        hostSwitch->setValueNotifyingHost (bypassed);

        // A port value reaches an LV2 plug-in only when it runs, so audio has to be processed
        // before the result is read.
        for (int block = 0; block < 2; ++block)
        {
            silence.clear();
            plugin->processBlock (silence, midi);
        }

        EXPECT_EQ (savedLv2Value (*plugin, "bypass"), bypassed);
        EXPECT_EQ (lv2Parameter (*plugin, "bypass")->getValue(), bypassed);
    }

    plugin->releaseResources();
}

TEST_F (Lv2BadInput, nonFiniteSamplesNeverReachTheOutput)
{
    auto plugin = loadBuiltDuneLv2 (sampleRate, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, 256);

    // The largest float is finite itself but overflows to infinity as soon as it is doubled or
    // squared.
    const float poison[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max() };
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    double lastBlocksEnergy = 0.0;

    for (int index = 0; index < 64; ++index)
    {
        // processBlock writes its output into the same buffer, so the input is made anew each
        // time. The phase counts on across blocks (block 2 starts at sample 512), which keeps the
        // tone free of jumps.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 256; ++i)
                block.setSample (channel, i, 0.3f * std::sin (0.03f * static_cast<float> (index * 256 + i)));

        // Blocks 1, 5, 9 and so on up to 61 get bad samples at every 17th position. Position 0
        // puts NaN in the left channel, 17 infinity in the right, 34 minus infinity in the left
        // and 51 the largest float in the right; then the pattern repeats.
        if (index % 4 == 1)
            for (int i = 0; i < 256; i += 17)
                block.setSample (i % 2, i, poison[static_cast<size_t> (i) % std::size (poison)]);

        plugin->processBlock (block, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (channel, i))) << "block " << index << ", sample " << i;

        // Sums the left channel's level over the last four blocks. The sine alone has a level of
        // about 0.21, so four blocks would give about 0.85; the limit of 0.1 leaves room for
        // ducking but not for a plug-in that has gone silent.
        if (index >= 60)
            lastBlocksEnergy += block.getRMSLevel (0, 0, 256);
    }

    plugin->releaseResources();
    EXPECT_GT (lastBlocksEnergy, 0.1) << "clean input after the bad blocks is processed again";
}
