// Non-finite samples through the host's door, in the Linux and (under Wine) the Windows build:
// whatever a broken upstream plug-in sends, Dune's output stays finite and bounded and, once
// clean audio returns after non-finite samples, sounds as if they had never come.

#include "support/HostedDune.h"
#include "HostedParameters.h"
#include "SimulatedTransport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace dune::host_test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocks = 160;            // about 0.85 s
constexpr int badBlock = 20;
constexpr int settledBlock = badBlock + 10; // 50 ms after the bad block

float cleanSample (int channel, int64_t index)
{
    return 0.4f * (float) std::sin (0.031 * (double) index + channel) + 0.2f * (float) std::sin (0.0047 * (double) index);
}

struct BadSamples
{
    const char* name;
    float value;
    bool wholeBlock;   // every sample of both channels, or a single one on the right
    bool replaced;     // non-finite: repaired at the input, so nothing of it may linger
};

const BadSamples badInputs[] = {
    { "OneNaN", std::numeric_limits<float>::quiet_NaN(), false, true },
    { "OnePositiveInfinity", std::numeric_limits<float>::infinity(), false, true },
    { "BlockOfNaN", std::numeric_limits<float>::quiet_NaN(), true, true },
    { "BlockOfNegativeInfinity", -std::numeric_limits<float>::infinity(), true, true },
    // Finite, so real (if absurd) audio: Auto-Gain's loudness memory may take its time to
    // forget it, but the output must stay finite and bounded throughout.
    { "BlockOfLargestFloats", std::numeric_limits<float>::max(), true, false },
};

/** Processes the same clean signal through `plugin` block by block with a playing transport
    at 120 bpm, replacing block `badBlock` with the bad samples if `bad` is given. */
juce::AudioBuffer<float> process (juce::AudioPluginInstance& plugin, const BadSamples* bad)
{
    dune::render::SimulatedTransport transport (120.0, 0.0, true, sampleRate);
    plugin.setPlayHead (&transport);
    plugin.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> output (2, blocks * blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (int b = 0; b < blocks; ++b)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (channel, i, cleanSample (channel, (int64_t) b * blockSize + i));

        if (bad != nullptr && b == badBlock)
        {
            if (bad->wholeBlock)
                for (int channel = 0; channel < 2; ++channel)
                    juce::FloatVectorOperations::fill (block.getWritePointer (channel), bad->value, blockSize);
            else
                block.setSample (1, 100, bad->value);
        }

        midi.clear();
        plugin.processBlock (block, midi);
        transport.advance (blockSize);

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, b * blockSize, block, channel, 0, blockSize);
    }

    plugin.releaseResources();
    plugin.setPlayHead (nullptr);
    return output;
}

class HostedBadInput : public ::testing::TestWithParam<BadSamples> {};
} // namespace

TEST_P (HostedBadInput, outputStaysFiniteAndRecoversCompletely)
{
    // Focus and Auto-Gain on: their filters and loudness measurement are where a stray NaN
    // would linger for good.
    const std::vector<dune::render::ParameterSetting> settings = { { "focus", "0.8" }, { "autoGain", "on" }, { "amount", "0.7" } };

    auto clean = loadBuiltDune (sampleRate, blockSize);
    auto hit = loadBuiltDune (sampleRate, blockSize);
    ASSERT_NE (clean, nullptr);
    ASSERT_NE (hit, nullptr);
    ASSERT_TRUE (dune::render::applySettings (*clean, settings).isEmpty());
    ASSERT_TRUE (dune::render::applySettings (*hit, settings).isEmpty());

    const auto reference = process (*clean, nullptr);
    const auto& bad = GetParam();
    const auto output = process (*hit, &bad);

    float largestAfterSettling = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const auto sample = output.getSample (channel, i);
            ASSERT_TRUE (std::isfinite (sample)) << "channel " << channel << ", sample " << i;
            ASSERT_LE (std::abs (sample), 4.0f) << "channel " << channel << ", sample " << i;

            if (i >= settledBlock * blockSize)
                largestAfterSettling = std::max (largestAfterSettling, std::abs (sample - reference.getSample (channel, i)));
        }

    if (bad.replaced)
        EXPECT_LT (largestAfterSettling, 1.0e-3f) << "50 ms after the bad block the output is the clean one";
}

INSTANTIATE_TEST_SUITE_P (Samples, HostedBadInput, ::testing::ValuesIn (badInputs),
                          [] (const auto& info) { return std::string (info.param.name); });
