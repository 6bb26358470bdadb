// The audio path's wide build (AVX2 with FMA) and its SSE2 build must play and measure the same,
// to float rounding: fused multiply-adds round once where SSE2 rounds twice, nothing more.
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using dune::DuneProcessor;

// One scenario: `settings` are applied before the processor is prepared, and `perBlock`, when it
// holds a function, runs ahead of each of the 60 blocks.
struct BuildCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    std::function<void (DuneProcessor&, int block)> perBlock; // parameter moves, or empty
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name for a
// parameter instead of its raw bytes, so it must stay in the same namespace as BuildCase.
void PrintTo (const BuildCase& c, std::ostream* os) { *os << c.name; }

// The sample vectors end up with 60 * 480 = 28,800 entries each; the meter vectors get one reading
// per block, 60 in all.
struct Rendered
{
    std::vector<float> left, right;
    std::vector<float> inputRms, outputRms, outputPeak;
};

// Each call builds its own processor and restarts the tones and the play head, so two renders of
// one case differ only in `wide`.
Rendered render (const BuildCase& c, bool wide)
{
    DuneProcessor processor;
    for (const auto& [id, value] : c.settings)
        setParameter (processor, id, value);
    processor.setWideVectors (wide);
    TestPlayHead head;
    processor.setPlayHead (&head);
    processor.setRateAndBufferSizeDetails (48000.0, 480);
    processor.prepareToPlay (48000.0, 480);

    Rendered r;
    juce::MidiBuffer midi;
    int64_t lowCounter = 0, highCounter = 0;
    for (int block = 0; block < 60; ++block)
    {
        // Calling an empty std::function throws, and two of the cases leave it empty.
        if (c.perBlock)
            c.perBlock (processor, block);

        // A bass line on the left and something bright on the right, so the split has work on both.
        juce::AudioBuffer<float> buffer (2, 480);
        buffer.copyFrom (0, 0, sineBlock (480, 70.0, 0.7f, 48000.0, lowCounter, 1), 0, 0, 480);
        buffer.copyFrom (1, 0, sineBlock (480, 2500.0, 0.4f, 48000.0, highCounter, 1), 0, 0, 480);

        // The position is in quarter notes: a block lasts 480 / 48000 = 0.01 s, so block 59 starts
        // at 128 / 60 * 0.59, about 1.26. The leading double keeps the whole product out of
        // integer division.
        head.setPlaying (128.0, 128.0 / 60.0 * block * 480 / 48000.0);
        processor.processBlock (buffer, midi);

        r.left.insert (r.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 480);
        r.right.insert (r.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + 480);
        r.inputRms.push_back (processor.getInputRms());
        r.outputRms.push_back (processor.getOutputRms());
        r.outputPeak.push_back (processor.getOutputPeak());
    }
    return r;
}

class WideBuild : public ::testing::TestWithParam<BuildCase> {};

TEST_P (WideBuild, playsAndMeasuresWhatTheSse2BuildDoes)
{
    if (! dune::cpuHasWideVectors())
        GTEST_SKIP() << "this CPU runs only the SSE2 build";

    const auto sse2 = render (GetParam(), false);
    const auto wide = render (GetParam(), true);

    // ASSERT_NEAR returns from this lambda only, so one vector reports its first mismatch and the
    // remaining vectors are still compared.
    const auto expectClose = [] (const std::vector<float>& a, const std::vector<float>& b, float tolerance, const char* what)
    {
        ASSERT_EQ (a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR (a[i], b[i], tolerance) << what << " " << i;
    };

    expectClose (sse2.left, wide.left, 2.0e-5f, "left sample");
    expectClose (sse2.right, wide.right, 2.0e-5f, "right sample");
    expectClose (sse2.inputRms, wide.inputRms, 1.0e-5f, "input RMS after block");
    expectClose (sse2.outputRms, wide.outputRms, 1.0e-5f, "output RMS after block");
    expectClose (sse2.outputPeak, wide.outputPeak, 2.0e-5f, "output peak of block");

    // Two silent renders would match perfectly, so the left channel must also reach an audible
    // level.
    float loudest = 0.0f;
    for (const float sample : wide.left)
        loudest = std::max (loudest, std::abs (sample));
    EXPECT_GT (loudest, 0.1f) << "the comparison ran on signal, not silence";
}

INSTANTIATE_TEST_SUITE_P (Paths, WideBuild, ::testing::Values (
    BuildCase { "Defaults", {}, {} },
    BuildCase { "FocusWithAutoGain", { { "amount", 1.0f }, { "focus", 1.0f }, { "autoGain", 1.0f } }, {} },
    BuildCase { "FocusWhileEverythingMoves", { { "focus", 0.6f }, { "autoGain", 1.0f } },
                [] (DuneProcessor& p, int block)
                {
                    // By block 59 the amount is 0.89, the mix 0.41, the focus frequency 532 and
                    // the output -5.9.
                    setParameters (p, { { "amount", 0.3f + 0.01f * (float) block }, { "mix", 1.0f - 0.01f * (float) block },
                                        { "focusFreq", 60.0f + 8.0f * (float) block }, { "output", -0.1f * (float) block } });
                } },
    BuildCase { "DeltaAndBypassFading", { { "amount", 0.8f } },
                [] (DuneProcessor& p, int block)
                {
                    // Delta is on in blocks 3-5, 9-11, 15-17 and so on, bypass in 5-9, 15-19 and
                    // so on; the different periods make them switch both alone and while the other
                    // is on.
                    setParameters (p, { { "delta", (block / 3) % 2 == 1 ? 1.0f : 0.0f },
                                        { "bypass", (block / 5) % 2 == 1 ? 1.0f : 0.0f } });
                } }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
