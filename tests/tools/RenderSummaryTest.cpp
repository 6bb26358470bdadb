/*
 * Checks the figures measured from a render by comparing input and output. sine makes a known
 * input and ducked lowers it by a known gain curve, so the expected dips, decibels and peaks can
 * be worked out by hand. summariseRender turns the pair into numbers and formatSummary into text,
 * including the cases of silence and NaN.
 */
#include "RenderSummary.h"

#include <gtest/gtest.h>

#include <cmath>

using dune::render::summariseRender;

namespace
{
constexpr double sampleRate = 48000.0;

// A 220 Hz tone, the same on each channel. A fractional sample count is cut off by the cast.
juce::AudioBuffer<float> sine (double seconds, float amplitude, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, static_cast<int> (seconds * sampleRate));

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / sampleRate)));

    return buffer;
}

/** The input multiplied by a gain that drops to `depth` at the start of every cycle and
    recovers linearly over its first `recovery` fraction. */
juce::AudioBuffer<float> ducked (const juce::AudioBuffer<float>& input, double cycleSeconds, float depth, double recovery)
{
    auto output = input;

    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        // Position within the current cycle, from 0 up to but not including 1.
        const auto phase = std::fmod (i / sampleRate, cycleSeconds) / cycleSeconds;
        // With depth 0.25 and recovery 0.4, phase 0.2 is halfway through the recovery: 0.25 + 0.75
        // x 0.5 = 0.625. From phase 0.4 on, the gain is 1.
        const auto gain = phase < recovery ? depth + (1.0f - depth) * static_cast<float> (phase / recovery) : 1.0f;

        for (int c = 0; c < output.getNumChannels(); ++c)
            output.setSample (c, i, output.getSample (c, i) * gain);
    }

    return output;
}
} // namespace

TEST (RenderSummary, countsOneDipPerDuckAndFindsTheDeepestReduction)
{
    // 120 bpm, 2 bars: eight beats of 0.5 s, each ducked to a quarter (-12 dB).
    const auto input = sine (4.0, 0.5f);
    const auto output = ducked (input, 0.5, 0.25f, 0.4);
    const auto summary = summariseRender (input, output, sampleRate, 120.0);

    EXPECT_NEAR (summary.seconds, 4.0, 1.0e-9);
    EXPECT_NEAR (summary.bars, 2.0, 1.0e-9);
    EXPECT_EQ (summary.dips, 8);
    EXPECT_NEAR (summary.dipsPerBar, 4.0, 1.0e-9);
    EXPECT_NEAR (summary.deepestReductionDb, 12.0, 0.6) << "5 ms windows smooth the very bottom slightly";
    // The beats are ducked alike, so the deepest point may be found in any of them. fmod removes
    // the whole beats.
    EXPECT_LT (std::fmod (summary.deepestReductionAtSeconds, 0.5), 0.01) << "at the start of a beat";
    EXPECT_NEAR (summary.inputPeakDb, -6.02, 0.05);
    // Each beat has full gain for its last 60 percent, so the output peak equals the input's: 0.5
    // is -6.02 dB.
    EXPECT_NEAR (summary.outputPeakDb, -6.02, 0.05);
    EXPECT_TRUE (summary.outputFinite);
}

TEST (RenderSummary, eighthNoteDucksGiveEightDipsPerBar)
{
    // 2 s at 120 bpm is one bar, and cycles of 0.25 s fit into it eight times. Also covers mono.
    const auto input = sine (2.0, 0.3f, 1);
    const auto output = ducked (input, 0.25, 0.5f, 0.5);
    const auto summary = summariseRender (input, output, sampleRate, 120.0);
    EXPECT_EQ (summary.dips, 8);
    EXPECT_NEAR (summary.dipsPerBar, 8.0, 1.0e-9);
}

TEST (RenderSummary, anUnchangedSignalHasNoDipsAndEqualPeaks)
{
    const auto input = sine (1.0, 0.25f);
    auto output = input;
    output.applyGain (0.999f); // far below the smallest dip that counts
    const auto summary = summariseRender (input, output, sampleRate, 128.0);

    EXPECT_EQ (summary.dips, 0);
    // A gain of 0.999 is a reduction of about 0.0087 dB, just inside both 0.01 limits.
    EXPECT_LT (summary.deepestReductionDb, 0.01);
    EXPECT_NEAR (summary.inputPeakDb, summary.outputPeakDb, 0.01);
}

TEST (RenderSummary, aLouderOutputIsABoostNotAReduction)
{
    const auto input = sine (1.0, 0.1f);
    auto output = input;
    output.applyGain (2.0f);
    const auto summary = summariseRender (input, output, sampleRate, 120.0);

    // Exactly 0, not -6.02: a gain above 1 goes into largestBoostDb and leaves the reduction at
    // zero.
    EXPECT_EQ (summary.deepestReductionDb, 0.0);
    EXPECT_NEAR (summary.largestBoostDb, 6.02, 0.01);
    EXPECT_TRUE (dune::render::formatSummary (summary).contains ("Largest gain increase"));
}

TEST (RenderSummary, silenceAndBrokenOutputAreReportedNotMeasured)
{
    juce::AudioBuffer<float> silent (2, 48000);
    silent.clear();
    auto broken = silent;
    // A single bad sample, on the second channel, must be enough to clear outputFinite.
    broken.setSample (1, 100, std::numeric_limits<float>::quiet_NaN());

    const auto summary = summariseRender (silent, broken, sampleRate, 120.0);
    EXPECT_EQ (summary.measuredWindows, 0);
    EXPECT_EQ (summary.dips, 0);
    EXPECT_FALSE (summary.outputFinite);
    // Silence has no finite level in decibels. The number stops at -150, and the text shows it as
    // "-inf dBFS".
    EXPECT_EQ (summary.inputPeakDb, -150.0);

    const auto text = dune::render::formatSummary (summary);
    EXPECT_TRUE (text.contains ("input is silent"));
    EXPECT_TRUE (text.contains ("NaN"));
    EXPECT_TRUE (text.contains ("-inf dBFS"));
}

TEST (RenderSummary, fitsOnOneScreen)
{
    const auto input = sine (2.0, 0.5f);
    const auto text = dune::render::formatSummary (summariseRender (input, ducked (input, 0.5, 0.5f, 0.3), sampleRate, 120.0));
    // trimEnd keeps a final line break from counting as an extra line.
    const auto lines = juce::StringArray::fromLines (text.trimEnd());

    EXPECT_LE (lines.size(), 10);

    for (const auto& line : lines)
        EXPECT_LE (line.length(), 80) << line;
}
