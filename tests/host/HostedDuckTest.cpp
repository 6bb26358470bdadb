// The audible result through the VST3 door: with a host play head that plays at 120 bpm,
// the output dips once per beat relative to the input.

#include "support/HostedDune.h"
#include "HostedParameters.h"
#include "RenderSummary.h"
#include "Renderer.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

using namespace dune::host_test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double bpm = 120.0;
constexpr double beatSeconds = 60.0 / bpm;

juce::AudioBuffer<float> renderAt120 (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                      int blockSize, bool playing = true)
{
    dune::render::RenderSettings settings;
    settings.sampleRate = sampleRate;
    settings.blockSize = blockSize;
    settings.bpm = bpm;
    settings.playing = playing;
    auto result = dune::render::renderThrough (plugin, input, settings);
    EXPECT_TRUE (result.error.isEmpty()) << result.error;
    return std::move (result.output);
}
} // namespace

TEST (HostedDuck, dipsOncePerBeatAt120BpmWithAPlayingTransport)
{
    auto plugin = loadBuiltDune (sampleRate, 512);
    ASSERT_NE (plugin, nullptr);

    constexpr int bars = 4, beats = bars * 4;
    const auto input = dune::render::makeTestSignal (sampleRate, bpm, bars);
    const auto output = renderAt120 (*plugin, input, 512);

    expectOneDipAtTheStartOfEachBeat (windowedGainDb (input, output, sampleRate), beats, beatSeconds);

    const auto summary = dune::render::summariseRender (input, output, sampleRate, bpm);
    EXPECT_EQ (summary.dips, beats);
}

TEST (HostedDuck, followsLengthAndAmountSetThroughTheHost)
{
    auto plugin = loadBuiltDune (sampleRate, 512);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (dune::render::applySettings (*plugin, { { "length", "1/8" }, { "amount", "0.9" } }).isEmpty());

    constexpr int bars = 2;
    const auto input = dune::render::makeTestSignal (sampleRate, bpm, bars);
    const auto output = renderAt120 (*plugin, input, 333); // an odd host block size

    const auto summary = dune::render::summariseRender (input, output, sampleRate, bpm);
    EXPECT_EQ (summary.dips, bars * 8) << "two dips per beat at 1/8";
    EXPECT_GT (summary.deepestReductionDb, 12.0) << "Amount 90 % ducks deeper than the default";
}

TEST (HostedDuck, bypassFromTheHostPassesTheInputThrough)
{
    auto plugin = loadBuiltDune (sampleRate, 512);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (dune::render::applySettings (*plugin, { { "bypass", "on" } }).isEmpty());

    const auto input = dune::render::makeTestSignal (sampleRate, bpm, 1);
    const auto output = renderAt120 (*plugin, input, 512);

    // After the bypass fade has settled, the signal passes unchanged.
    const auto gains = windowedGainDb (input, output, sampleRate);

    for (const auto& [time, db] : gains)
        if (time > 0.1)
            ASSERT_NEAR (db, 0.0, 0.05) << "at " << time << " s";
}

TEST (HostedDuck, aHostBlockLongerThanAnnouncedIsProcessedWithoutCorruption)
{
    // VST3 hosts must not exceed the announced maximum, but a misbehaving one must not make
    // the module write past its buffers: the channels stay intact and the processor splits
    // the block. With identical left and right input, the two outputs must stay identical.
    auto plugin = loadBuiltDune (sampleRate, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, 256);

    juce::AudioBuffer<float> buffer (2, 4096);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto value = 0.5f * (float) std::sin (0.02 * i);
        buffer.setSample (0, i, value);
        buffer.setSample (1, i, value);
    }

    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);

    float lowestGain = 1.0f;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i))) << i;
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << "sample " << i;

        const auto input = 0.5f * (float) std::sin (0.02 * i);
        if (std::abs (input) > 0.1f)
            lowestGain = std::min (lowestGain, buffer.getSample (0, i) / input);
    }
    EXPECT_LT (lowestGain, 0.6f) << "the default duck (−6 dB) still acts on the long block";
}

TEST (HostedDuck, aKickOnTheSidechainDucksTheMainSignalAtTheKicksSamples)
{
    auto plugin = loadBuiltDune (sampleRate, 512);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (dune::render::applySettings (*plugin, { { "audioTrigger", "on" }, { "amount", "1" }, { "length", "1/16" },
                                                         { "triggerKey", "Sidechain" } }).isEmpty());

    // The main input: a steady tone, loud enough to fire the duck itself if it were the key.
    const int numSamples = (int) sampleRate;
    juce::AudioBuffer<float> input (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
        input.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / sampleRate));
    input.copyFrom (1, 0, input, 0, 0, numSamples);

    // The key: clicks on the sidechain, none on a block boundary.
    const int clicks[] = { 10000, 24321, 40001 };
    juce::AudioBuffer<float> key (1, numSamples);
    key.clear();
    for (const int click : clicks)
        key.setSample (0, click, 0.8f);

    dune::render::RenderSettings settings;
    settings.sampleRate = sampleRate;
    settings.blockSize = 512;
    settings.playing = false;
    settings.sidechain = &key;
    const auto result = dune::render::renderThrough (*plugin, input, settings);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;

    // Unchanged up to each click's sample, well ducked soon after it, and never elsewhere.
    const auto gainAt = [&] (int i) { return std::abs (result.output.getSample (0, i)) / std::max (1.0e-6f, std::abs (input.getSample (0, i))); };
    for (const int click : clicks)
    {
        for (int i = click - 200; i <= click; ++i)
            if (std::abs (input.getSample (0, i)) > 0.05f)
                ASSERT_NEAR (gainAt (i), 1.0f, 1.0e-3f) << "before the click at " << click << ", sample " << i;

        float deepest = 1.0f;
        for (int i = click; i < click + 2400; ++i)
            if (std::abs (input.getSample (0, i)) > 0.05f)
                deepest = std::min (deepest, gainAt (i));
        EXPECT_LT (deepest, 0.1f) << "the click at " << click;
    }

    for (int i = 0; i < clicks[0]; ++i)
        if (std::abs (input.getSample (0, i)) > 0.05f)
            ASSERT_NEAR (gainAt (i), 1.0f, 1.0e-3f) << "no duck before the first click, sample " << i;
}
