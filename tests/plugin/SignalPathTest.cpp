/*
 * Checks the signal path in three layers: the engine's Focus split and makeup estimate, then the
 * output stage on its own, then the whole processor. Audio is processed in place, so each test
 * keeps a copy or a level of the input before the call when it needs one for comparison. Sine
 * counters and the song position live outside the block loops, because one test renders many short
 * blocks as a single continuous signal. Parameters are set before preparing where a test needs to
 * start in a given state, and changed between blocks where it looks at the transition.
 */
#include "../engine/EngineHarness.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using dune::DuneProcessor;
using dune::OutputStage;

// Root mean square over one channel. The sum runs in double so that many small squares are not
// lost to rounding; numSamples must be above zero, since zero would divide 0 by 0.
float rms (const float* data, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += (double) data[i] * data[i];
    return (float) std::sqrt (sum / numSamples);
}

/** An engine held at full depth: an inverted MIDI one-shot that is idle keeps the gain at 1 − Amount. */
struct FullDepthEngine
{
    dune::DuckEngine engine;
    dune::ParamSnapshot params;

    // The width given to prepare; gainDbFor builds its buffers with the same number so that the
    // two agree.
    int channels;

    explicit FullDepthEngine (float focus, float focusFreq = 140.0f, int numChannels = 1) : channels (numChannels)
    {
        // With Amount 1 the idle gain is 1 − 1 = 0. No note is ever sent here, so the ducked band
        // stays at that gain for the whole measurement.
        params.amount = 1.0f;
        params.invert = true;
        params.triggerMode = dune::TriggerMode::midi;
        params.focus = focus;
        params.focusFreq = focusFreq;
        engine.setParameters (params);
        engine.prepare (48000.0, 512, channels);
    }

    /** Level of a sine after 0.5 s of settling, relative to the input level, in dB. */
    float gainDbFor (double frequency)
    {
        // The first 50 blocks of 480 samples are 24000 samples, the 0.5 s of settling, and are not
        // counted. The levels of the other 50 are summed for input and output alike, so the ratio
        // needs no division by the block count. Complete silence gives log10 (0), minus infinity,
        // which still satisfies a "less than" check.
        int64_t counter = 0;
        float in = 0.0f, out = 0.0f;
        for (int block = 0; block < 100; ++block)
        {
            auto buffer = sineBlock (480, frequency, 0.5f, 48000.0, counter, channels);
            // Must be read before process, which overwrites the buffer with the output.
            const float inputLevel = rms (buffer.getReadPointer (0), 480);
            engine.setParameters (params);
            engine.process (buffer);
            if (block >= 50)
            {
                in += inputLevel;
                out += rms (buffer.getReadPointer (0), 480);
            }
        }
        return 20.0f * std::log10 (out / in);
    }
};

TEST (Focus, confinesAFullDuckToTheLows)
{
    FullDepthEngine focused (1.0f);
    EXPECT_LT (focused.gainDbFor (50.0), -30.0f) << "50 Hz lies below the 140 Hz split";
    EXPECT_NEAR (focused.gainDbFor (5000.0), 0.0f, 0.1f) << "5 kHz passes at unity";

    // Same engine with Focus 0, as the counter-check: −100 dB is a gain of 0.00001, so 5 kHz
    // passing above is due to the split and not to a duck that never happened.
    FullDepthEngine whole (0.0f);
    EXPECT_LT (whole.gainDbFor (5000.0), -100.0f) << "without Focus the whole band is ducked";
}

TEST (Focus, turningItOnAndSweepingTheSplitDoesNotClick)
{
    EngineHarness h (dune::ParamSnapshot {}, 48000.0, 256, 2);
    h.params.amount = 1.0f;
    int64_t counter = 0;
    float largest = 0.0f, previous = 0.0f;

    for (int block = 0; block < 400; ++block)
    {
        // On for a while, off for a while, and the split swept across its whole range.
        h.params.focus = (block / 50) % 2 == 1 ? 1.0f : 0.0f;
        // 7 and 100 share no factor, so 100 blocks visit every step from 0 to 99, that is 40 Hz to
        // 600 Hz. The split jumps by about 40 Hz per block and falls back hard at the wrap: block
        // 14 gives step 98 (594 Hz), block 15 gives step 5 (68 Hz).
        h.params.focusFreq = 40.0f + 560.0f * (float) ((block * 7) % 100) / 99.0f;

        auto buffer = sineBlock (256, 180.0, 0.5f, 48000.0, counter, 2);
        h.engine.setParameters (h.params);
        h.engine.setTransport (h.transport);
        h.engine.process (buffer);
        // Two quarter notes per second is 120 BPM, so 256 samples advance the position by about
        // 0.0107 quarter notes.
        h.transport.ppqPosition += 2.0 * 256 / 48000.0;

        for (int i = 0; i < 256; ++i)
        {
            // The previous sample is carried over from block to block, so a jump at a block
            // boundary, where the parameters change, is measured like any other.
            const float sample = buffer.getSample (0, i);
            largest = std::max (largest, std::abs (sample - previous));
            previous = sample;
        }
    }

    // A 180 Hz sine of amplitude 0.5 moves at most 0.0118 per sample.
    EXPECT_LT (largest, 0.02f);
}

/** The Focus split in each of its builds: SSE2, and the wide one where the CPU has it. */
class FocusInEachBuild : public ::testing::TestWithParam<bool>
{
protected:
    // A skip raised in SetUp keeps the test body from running, so the wide build is never
    // requested on a CPU that lacks it. The SSE2 case always runs.
    void SetUp() override
    {
        if (GetParam() && ! dune::cpuHasWideVectors())
            GTEST_SKIP() << "this CPU runs only the SSE2 build";
    }

    // To be called on every engine of a test before its first block, so that the whole render
    // comes from the build under test.
    void useThisBuild (dune::DuckEngine& engine) const { engine.setWideVectors (GetParam()); }
};

// The lambda names the two instances, so a failure shows in the test name which build it came
// from.
INSTANTIATE_TEST_SUITE_P (Builds, FocusInEachBuild, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "Wide" : "Sse2"; });

TEST_P (FocusInEachBuild, aFilterFedExtremeInputRecovers)
{
    for (const int channels : { 1, 2, 3 }) // mono, the stereo pair, and a channel beyond the pair
    {
        FullDepthEngine h (1.0f, 140.0f, channels);
        useThisBuild (h.engine);
        // 3.0e38 is still a finite float, but the sum of two such values, 6.0e38, exceeds the
        // largest float of about 3.4e38. The last channel also flips sign on every other sample,
        // so differences between neighbours overflow as well.
        auto extreme = constantBlock (480, 3.0e38f, channels);
        for (int i = 0; i < 480; i += 2)
            extreme.setSample (channels - 1, i, -3.0e38f);
        h.engine.process (extreme);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 480; ++i)
                ASSERT_TRUE (std::isfinite (extreme.getSample (ch, i))) << channels << " channels";

        // Runs on the same engine without preparing it again, so the filter has to recover by
        // itself within the 0.5 s that gainDbFor discards. An infinity or NaN left in its state
        // would reach the ratio and fail the comparison.
        EXPECT_NEAR (h.gainDbFor (5000.0), 0.0f, 0.1f) << "the filter is clean again afterwards, " << channels << " channels";
    }
}

TEST_P (FocusInEachBuild, theStereoPairMatchesTheMonoPathChannelByChannel)
{
    // The pair is filtered together; each channel must still come out exactly as it would alone.
    dune::ParamSnapshot p;
    p.amount = 0.9f;
    p.focus = 0.7f;
    p.focusFreq = 220.0f;
    p.mix = 0.8f;
    p.outputDb = -3.0f;
    // One two-channel engine against two one-channel engines with the same parameters, so any
    // difference comes from how the pair is filtered.
    EngineHarness stereo (p, 48000.0, 512, 2), left (p, 48000.0, 512, 1), right (p, 48000.0, 512, 1);
    for (auto* h : { &stereo, &left, &right })
        useThisBuild (h->engine);

    int64_t counterL = 0, counterR = 0;
    for (int block = 0; block < 60; ++block)
    {
        // The channels differ in both frequency and level, so a swap or a leak between the two
        // sides of the pair shows up in the comparison.
        auto bufferL = sineBlock (512, 60.0, 0.6f, 48000.0, counterL, 1);
        auto bufferR = sineBlock (512, 2500.0, 0.3f, 48000.0, counterR, 1);
        juce::AudioBuffer<float> pair (2, 512);
        pair.copyFrom (0, 0, bufferL, 0, 0, 512);
        pair.copyFrom (1, 0, bufferR, 0, 0, 512);

        // All three harnesses get the same parameters and move their transport by the same step,
        // which keeps their ducking in phase for the whole run.
        for (auto* h : { &stereo, &left, &right })
        {
            h->engine.setParameters (h->params);
            h->engine.setTransport (h->transport);
            h->transport.ppqPosition += 2.0 * 512 / 48000.0;
        }
        stereo.engine.process (pair);
        left.engine.process (bufferL);
        right.engine.process (bufferR);

        for (int i = 0; i < 512; ++i)
        {
            ASSERT_NEAR (pair.getSample (0, i), bufferL.getSample (0, i), 1.0e-6f) << "left, block " << block << " sample " << i;
            // The right signal lives in a mono buffer, hence channel 1 of the pair against channel
            // 0 here.
            ASSERT_NEAR (pair.getSample (1, i), bufferR.getSample (0, i), 1.0e-6f) << "right, block " << block << " sample " << i;
        }

        // The energy the pair measured for Auto-Gain is what the two channels measure alone.
        const auto pairEnergy = stereo.engine.getSplitEnergy();
        const auto leftEnergy = left.engine.getSplitEnergy(), rightEnergy = right.engine.getSplitEnergy();
        ASSERT_GT (leftEnergy.low, 0.5 * leftEnergy.input) << "60 Hz lies below the split";
        ASSERT_LT (rightEnergy.low, 0.01 * rightEnergy.input) << "2.5 kHz lies above it";
        // The pair may add up its samples in another order than two separate sums do, so this
        // allows the few units in the last place of ASSERT_DOUBLE_EQ instead of asking for
        // identical bits.
        ASSERT_DOUBLE_EQ (pairEnergy.input, leftEnergy.input + rightEnergy.input) << "block " << block;
        ASSERT_DOUBLE_EQ (pairEnergy.low, leftEnergy.low + rightEnergy.low) << "block " << block;
    }
}

TEST_P (FocusInEachBuild, aStereoPairOfOneSignalGivesTheMonoPathsAutoGainEstimate)
{
    // The low-band share steers the makeup; a pair carrying one signal twice must steer it exactly
    // as that signal alone does, from the first block on.
    dune::ParamSnapshot p;
    p.amount = 1.0f;
    p.focus = 0.6f;
    p.focusFreq = 300.0f;
    EngineHarness stereo (p, 48000.0, 512, 2), mono (p, 48000.0, 512, 1);
    for (auto* h : { &stereo, &mono })
        useThisBuild (h->engine);
    // Taken after block 0 and compared with the estimate after the last block, to show that the
    // measured share really moves it.
    float firstEstimate = 0.0f; // with the share at its starting half

    int64_t counter = 0;
    for (int block = 0; block < 200; ++block)
    {
        auto signal = sineBlock (512, 90.0, 0.5f, 48000.0, counter, 1);
        juce::AudioBuffer<float> pair (2, 512);
        pair.copyFrom (0, 0, signal, 0, 0, 512);
        pair.copyFrom (1, 0, signal, 0, 0, 512);

        for (auto* h : { &stereo, &mono })
        {
            h->engine.setParameters (h->params);
            h->engine.setTransport (h->transport);
            h->transport.ppqPosition += 2.0 * 512 / 48000.0;
        }
        stereo.engine.process (pair);
        mono.engine.process (signal);

        // An exact comparison is possible because doubling a binary floating-point number only
        // changes its exponent: low and total energy both double without rounding, and their ratio
        // stays the same to the last bit.
        ASSERT_EQ (stereo.engine.getMakeupEstimate(), mono.engine.getMakeupEstimate()) << "block " << block;
        ASSERT_EQ (stereo.engine.getSplitEnergy().low, 2.0 * mono.engine.getSplitEnergy().low) << "block " << block;
        if (block == 0)
            firstEstimate = mono.engine.getMakeupEstimate();
    }

    EXPECT_GT (mono.engine.getMakeupEstimate(), firstEstimate + 0.05f)
        << "a signal below the split raises the estimate: the lows take the full duck";
}

struct MakeupCase
{
    // The table below fills this struct by position, so the order of the fields must match the
    // order of the numbers there.
    float amount, attack, hold, curve;
    bool invert;
    float expected, tolerance;
};

class MakeupEstimate : public ::testing::TestWithParam<MakeupCase> {};

TEST_P (MakeupEstimate, matchesTheLoudnessOfAWholeCycle)
{
    const auto c = GetParam();
    dune::ParamSnapshot p;
    p.amount = c.amount;
    p.attack = c.attack;
    p.hold = c.hold;
    p.curve = c.curve;
    p.invert = c.invert;
    EngineHarness h (p);
    // One block is processed before the estimate is read. The table values are therefore what the
    // engine gives straight from the parameters, with no settling time.
    h.block (512);

    const float makeup = h.engine.getMakeupEstimate();
    EXPECT_NEAR (makeup, c.expected, c.tolerance);
    // The permitted range of the estimate, 0.25 to 4, is about −12 dB to +12 dB.
    EXPECT_GE (makeup, 0.25f);
    EXPECT_LE (makeup, 4.0f);
}

INSTANTIATE_TEST_SUITE_P (Table, MakeupEstimate, ::testing::Values (
    MakeupCase { 1.0f, 0.1f, 0.0f, 0.5f, false, 1.29f, 0.01f },  // +2.2 dB
    MakeupCase { 0.5f, 0.1f, 0.0f, 0.5f, false, 1.16f, 0.01f },  // +1.3 dB
    MakeupCase { 0.0f, 0.1f, 0.0f, 0.5f, false, 1.0f, 1.0e-6f },
    // The deepest shapes: the release keeps 15 % of the cycle, so even these stay inside the +12 dB cap.
    MakeupCase { 1.0f, 1.0f, 1.0f, 0.0f, false, 2.154f, 0.01f },
    MakeupCase { 1.0f, 0.0f, 0.0f, 1.0f, true, 2.218f, 0.01f }));

TEST (OutputStage, autoGainIsLimitedByTheInputPeakAndOnlyActsWhileDucking)
{
    OutputStage stage;
    stage.reset (48000.0, 256, false, false);
    juce::AudioBuffer<float> dry (2, 256);
    dry.clear();

    // The engine outputs are filled in by hand, so the stage is tested without an engine and each
    // limit can be triggered separately.
    dune::EngineOutputs engine; // Amount 0: makeup 1, no reduction
    dune::OutputSwitches switches;
    switches.autoGain = true;

    auto block = constantBlock (256, 0.5f);
    stage.process (block, dry, engine, switches, 0.5f, nullptr);
    EXPECT_FLOAT_EQ (stage.getMakeupTarget(), 1.0f) << "peak hold 0 allows the makeup estimate";

    block = constantBlock (256, 1.0f);
    // Two calls are needed: the target uses the peak hold from before the block, so the first call
    // only raises the hold to 1.0 and the second one applies it. The limit is then 0.966 / (1.0 ×
    // 1.0).
    stage.process (block, dry, engine, switches, 1.0f, nullptr);
    stage.process (block, dry, engine, switches, 1.0f, nullptr);
    EXPECT_NEAR (stage.getMakeupTarget(), 0.966f, 0.001f) << "a full-scale input is pulled to −0.3 dBFS";

    // The smaller of estimate and peak limit wins. With the hold near 1.0 the limit is 0.966 /
    // (0.5 × 1.0) = 1.93, so the estimate of 1.29 stands.
    engine.makeupEstimate = 1.29f;
    engine.minimumGainEstimate = 0.5f;
    stage.process (block, dry, engine, switches, 0.9f, nullptr);
    EXPECT_NEAR (stage.getMakeupTarget(), 1.29f, 1.0e-6f)
        << "peak 1.0 at the deepest gain 0.5 leaves room for +5.7 dB, the estimate asks +2.2";

    engine.minimumGainEstimate = 0.9f;
    // Has to be fetched before the next call, because process updates the hold. At a hold of 1.0
    // the limit would be 0.966 / 0.9 = 1.07, below the estimate of 1.29.
    const float heldPeak = stage.getInputPeakHold(); // the target uses the hold from before the block
    stage.process (block, dry, engine, switches, 1.0f, nullptr);
    EXPECT_NEAR (stage.getMakeupTarget(), 0.966f / (0.9f * heldPeak), 1.0e-3f)
        << "a shallow duck on a loud input: the peak limit wins";

    // The estimate and the peak limit keep their last values; the switch alone must bring the
    // target back to exactly 1.
    switches.duckActive = false; // an idle MIDI one-shot
    stage.process (block, dry, engine, switches, 1.0f, nullptr);
    EXPECT_EQ (stage.getMakeupTarget(), 1.0f);
}

TEST (OutputStage, theClipperActsWhereMakeupOrTheFocusGuardAsksAndNowhereElse)
{
    constexpr int length = 1024;
    juce::AudioBuffer<float> dry (2, length);
    dry.clear();
    // The stage takes the duck gains as a sign of where ducking happens and does not apply them:
    // sample 0 below has a gain of 0.5, yet the expected output is softClip (1.2), not half of it.
    std::vector<float> duckGains (length, 1.0f), trims (length, 1.0f);
    std::fill (duckGains.begin(), duckGains.begin() + 100, 0.5f); // ducking for the first 100 samples

    dune::EngineOutputs engine;
    engine.duckGains = duckGains.data();
    engine.trimGains = trims.data();
    engine.numGains = length;

    // Focus ducking, no makeup: the clipper stays on from the last ducking sample for 10 ms
    // (480 samples), then lets the overs through.
    {
        OutputStage stage;
        stage.reset (48000.0, length, false, false);
        engine.focusActive = true;
        auto block = constantBlock (length, 1.2f);
        stage.process (block, dry, engine, {}, 1.2f, nullptr);

        EXPECT_EQ (block.getSample (0, 0), OutputStage::softClip (1.2f));
        // The 480 samples include the last ducking one: that is index 99, so the guard covers 99
        // to 578 and index 579 is the first to pass unclipped.
        EXPECT_EQ (block.getSample (1, 578), OutputStage::softClip (1.2f)) << "the guard's last sample";
        EXPECT_EQ (block.getSample (1, 579), 1.2f) << "10 ms after the duck the clipper is off";
    }

    // A block that ducks throughout keeps the clipper on for 10 ms into the next one.
    {
        OutputStage stage;
        stage.reset (48000.0, length, false, false);
        // These vectors end with this scope while the engine struct only points at them, which is
        // why the pointer is set back to the outer gains at the end.
        std::vector<float> allDucking (length, 0.5f), noneDucking (length, 1.0f);
        engine.focusActive = true;
        engine.duckGains = allDucking.data();
        auto block = constantBlock (length, 1.2f);
        stage.process (block, dry, engine, {}, 1.2f, nullptr);
        EXPECT_EQ (block.getSample (0, length - 1), OutputStage::softClip (1.2f));

        engine.duckGains = noneDucking.data();
        block = constantBlock (length, 1.2f);
        stage.process (block, dry, engine, {}, 1.2f, nullptr);
        // The last ducking sample is the final one of the previous block, index −1 seen from here.
        // Counting 480 samples from it, inclusive, ends at 478.
        EXPECT_EQ (block.getSample (0, 478), OutputStage::softClip (1.2f)) << "the guard's last sample";
        EXPECT_EQ (block.getSample (0, 479), 1.2f);
        engine.duckGains = duckGains.data();
    }

    // Settled makeup above 1: every sample is made up and clipped, without Focus too.
    {
        OutputStage stage;
        stage.reset (48000.0, length, false, false);
        engine.focusActive = false;
        // Input peak and minimum gain are both 0.1, which puts the peak limit at 0.966 / 0.01, far
        // above 1.5. The estimate alone sets the target.
        engine.makeupEstimate = 1.5f;
        engine.minimumGainEstimate = 0.1f;
        dune::OutputSwitches switches;
        switches.autoGain = true;

        // Twelve blocks of 1024 samples are 256 ms, well past the ramp. The second block lies
        // inside the ramp's 7200 samples, so the rise is checked there.
        for (int settle = 0; settle < 12; ++settle) // the 150 ms ramp
        {
            auto block = constantBlock (length, 0.1f);
            stage.process (block, dry, engine, switches, 0.1f, nullptr);

            // While it ramps the makeup rises sample by sample.
            if (settle == 1)
            {
                EXPECT_GT (block.getSample (0, 0), 0.1f);
                EXPECT_GT (block.getSample (0, length - 1), block.getSample (0, 0));
                for (int i = 1; i < length; ++i)
                    ASSERT_GE (block.getSample (1, i), block.getSample (1, i - 1)) << "sample " << i;
            }
        }
        ASSERT_FLOAT_EQ (stage.getMakeupTarget(), 1.5f);

        // A slope from −0.8 to just under 0.8. Times 1.5 it reaches ±1.2, so the block covers the
        // linear part and the clipped part on both sides.
        auto block = constantBlock (length, 0.0f);
        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < 2; ++ch)
                block.setSample (ch, i, -0.8f + 1.6f * (float) i / length);
        const auto input = block;
        stage.process (block, dry, engine, switches, 0.1f, nullptr);

        // Compared for equality, so the ramp has to land on exactly 1.5 and not merely close to
        // it.
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (block.getSample (0, i), OutputStage::softClip (1.5f * input.getSample (0, i))) << "sample " << i;
    }
}

TEST (OutputStage, softClipMeetsTheIdentityAtTheCeilingAndNeverReachesOne)
{
    // The ceiling is 10^(−0.1 / 20), about 0.98855 or −0.1 dBFS. Up to it the clipper must return
    // its input unchanged, bit for bit.
    const float c = OutputStage::clipCeiling;
    EXPECT_NEAR (c, std::pow (10.0f, -0.005f), 1.0e-7f);

    for (const float x : { 0.0f, 0.25f, -0.5f, c, -c })
        EXPECT_EQ (OutputStage::softClip (x), x);

    // Above the ceiling c the curve is c + (1 − c) × (1 − exp (−(x − c) / (1 − c))), which
    // approaches 1 and starts with slope 1. At x = 2 the exponent is about −88, so the result is
    // practically 1.
    EXPECT_NEAR (OutputStage::softClip (2.0f), 0.98855f + 0.01145f * (1.0f - std::exp (-1.0115f / 0.01145f)), 1.0e-5f);
    EXPECT_NEAR (OutputStage::softClip (c + 1.0e-4f), c + 1.0e-4f, 1.0e-6f) << "slope 1 at the ceiling";

    float previous = 0.0f;
    // Steps of 1 % run from below the ceiling to far above it, and check that the curve is
    // bounded, never falls and is odd. The bound includes 1.0 itself, since the exponential term
    // rounds away in float for large inputs.
    for (float x = 0.9f; x < 50.0f; x *= 1.01f)
    {
        const float y = OutputStage::softClip (x);
        ASSERT_LE (y, 1.0f);
        ASSERT_GE (y, previous);
        ASSERT_EQ (OutputStage::softClip (-x), -y);
        previous = y;
    }
    // The largest float must come back as a bounded number, without overflowing to infinity or NaN
    // on the way.
    EXPECT_LE (OutputStage::softClip (std::numeric_limits<float>::max()), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Through the processor

struct ProcessorRig
{
    DuneProcessor processor;
    TestPlayHead head;
    juce::MidiBuffer midi;
    double ppq = 0.0;
    int64_t counter = 0;

    void prepare (int block = 480)
    {
        processor.setPlayHead (&head);
        processor.setRateAndBufferSizeDetails (48000.0, block);
        processor.prepareToPlay (48000.0, block);
    }

    /** Processes a sine block; returns { input, output }. */
    std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>> run (int numSamples = 480, double frequency = 220.0)
    {
        // The position is handed over before the block and advanced after it, at 120 BPM: 480
        // samples are 0.02 quarter notes.
        head.setPlaying (120.0, ppq);
        auto input = sineBlock (numSamples, frequency, 0.5f, 48000.0, counter);
        // processBlock works in place, so it gets a copy and the untouched input is returned for
        // comparison.
        auto output = input;
        processor.processBlock (output, midi);
        ppq += 2.0 * numSamples / 48000.0;
        return { input, output };
    }
};

struct ProcessorFixture : ::testing::Test, ProcessorRig {};

TEST_F (ProcessorFixture, mixZeroGivesTheTrimmedInputAndDeltaThenGivesSilence)
{
    setParameter (processor, "amount", 1.0f);
    setParameter (processor, "mix", 0.0f);
    setParameter (processor, "output", 6.0f);
    prepare();

    // 6 dB is a factor of about 1.995. Amount is at full, so a match with the plain scaled input
    // also shows that Mix 0 removes the duck entirely.
    const float trim = std::pow (10.0f, 6.0f / 20.0f);
    for (int block = 0; block < 20; ++block)
    {
        const auto [in, out] = run();
        for (int i = 0; i < 480; ++i)
            ASSERT_NEAR (out.getSample (1, i), in.getSample (1, i) * trim, 1.0e-6f);
    }

    // With Mix 0 nothing is removed from the signal, so the difference that Delta plays must be
    // silence. The three blocks are 30 ms, enough for the fade to finish before the measured one.
    setParameter (processor, "delta", 1.0f);
    for (int block = 0; block < 3; ++block)
        run(); // 10 ms cross-fade into Delta
    const auto [in, out] = run();
    EXPECT_LT (out.getMagnitude (0, 480), 1.0e-6f);
}

TEST_F (ProcessorFixture, deltaIsIndependentOfTheOutputTrim)
{
    const auto deltaWithTrim = [] (float outputDb)
    {
        // A new rig for every call starts both renders at the same song position and sine phase,
        // which makes them comparable sample by sample.
        ProcessorRig f;
        setParameter (f.processor, "amount", 1.0f);
        setParameter (f.processor, "delta", 1.0f);
        setParameter (f.processor, "output", outputDb);
        f.prepare();
        std::vector<float> samples;
        // 60 blocks are 0.6 s, or 1.2 quarter notes at 120 BPM.
        for (int block = 0; block < 60; ++block)
        {
            const auto [in, out] = f.run();
            samples.insert (samples.end(), out.getReadPointer (0), out.getReadPointer (0) + 480);
        }
        return samples;
    };

    const auto flat = deltaWithTrim (0.0f);
    const auto loud = deltaWithTrim (12.0f);
    ASSERT_EQ (flat.size(), loud.size());
    // Without this check two silent renders would agree and the comparison below would prove
    // nothing. The 12 dB trim is a factor of about 4, so a leak into Delta would far exceed the
    // tolerance.
    EXPECT_GT (*std::max_element (flat.begin(), flat.end()), 0.2f) << "Delta carries what the duck removed";
    for (size_t i = 0; i < flat.size(); ++i)
        ASSERT_NEAR (flat[i], loud[i], 1.0e-5f) << i;
}

TEST_F (ProcessorFixture, bypassCrossFadesToTheDryInputIn10ms)
{
    setParameter (processor, "amount", 1.0f);
    setParameter (processor, "focus", 0.7f);
    setParameter (processor, "autoGain", 1.0f);
    prepare();
    for (int block = 0; block < 20; ++block)
        run();

    setParameter (processor, "bypass", 1.0f);
    const auto [firstIn, firstOut] = run (240); // half-way through the fade
    // One differing sample is enough: it shows that bypass fades instead of switching at once.
    bool differs = false;
    for (int i = 0; i < 240; ++i)
        differs = differs || firstOut.getSample (0, i) != firstIn.getSample (0, i);
    EXPECT_TRUE (differs);

    const auto [in, out] = run (480); // 240 more samples of fade, then dry
    // The two runs give 240 + 240 = 480 samples, the full 10 ms. From here the output must equal
    // the input exactly, so a delay or a leftover gain would fail.
    for (int i = 240; i < 480; ++i)
        ASSERT_EQ (out.getSample (0, i), in.getSample (0, i)) << i;

    // Switched on before prepare: dry from the first sample, no fade.
    DuneProcessor bypassed;
    setParameter (bypassed, "amount", 1.0f);
    setParameter (bypassed, "bypass", 1.0f);
    bypassed.prepareToPlay (48000.0, 480);
    auto buffer = constantBlock (480, 0.3f);
    bypassed.processBlock (buffer, midi);
    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (buffer.getSample (1, i), 0.3f);
}

TEST_F (ProcessorFixture, aNonFiniteSampleBecomesSilenceAndIsReportedOnce)
{
    // Renders ten blocks with one sample replaced by the given value. It does not use run, because
    // the value has to be put in between making the sine and processing it.
    const auto render = [] (float poison, bool* reported)
    {
        ProcessorRig f;
        setParameter (f.processor, "amount", 0.8f);
        setParameter (f.processor, "focus", 0.5f);
        f.prepare();
        std::vector<float> samples;
        for (int block = 0; block < 10; ++block)
        {
            f.head.setPlaying (120.0, f.ppq);
            auto buffer = sineBlock (480, 330.0, 0.5f, 48000.0, f.counter);
            if (block == 5)
                buffer.setSample (0, 100, poison);
            f.processor.processBlock (buffer, f.midi);
            f.ppq += 2.0 * 480 / 48000.0;
            samples.insert (samples.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 480);
        }
        *reported = f.processor.takeNonFiniteRepaired();
        // The first call has just returned and cleared the flag, so the second must be false
        // whether or not anything was repaired.
        EXPECT_FALSE (f.processor.takeNonFiniteRepaired()) << "read-and-clear";
        return samples;
    };

    // Each flag starts at the opposite of the expected result, so one that is never written fails
    // the test.
    bool reportedZero = true, reportedNan = false, reportedInf = false;
    // The reference has a plain 0 at the same place, because that is what a repaired sample must
    // become. Comparing whole vectors also rejects any NaN left in the output, as NaN equals
    // nothing.
    const auto clean = render (0.0f, &reportedZero);
    const auto withNan = render (std::numeric_limits<float>::quiet_NaN(), &reportedNan);
    const auto withInf = render (-std::numeric_limits<float>::infinity(), &reportedInf);

    EXPECT_FALSE (reportedZero);
    EXPECT_TRUE (reportedNan);
    EXPECT_TRUE (reportedInf);
    EXPECT_EQ (withNan, clean) << "the repaired sample is 0 in output and dry path; the rest is untouched";
    EXPECT_EQ (withInf, clean);
}

TEST_F (ProcessorFixture, badInputAndExtremeRatesStayFinite)
{
    for (const double rate : { 8000.0, 384000.0 })
    {
        DuneProcessor p;
        setParameter (p, "amount", 1.0f);
        setParameter (p, "focus", 1.0f);
        setParameter (p, "autoGain", 1.0f);
        p.prepareToPlay (rate, 64);

        for (int block = 0; block < 400; ++block)
        {
            // The split jumps between both ends of its range on each block, so the filter never
            // settles at one frequency.
            setParameter (p, "focusFreq", block % 2 == 0 ? 40.0f : 600.0f); // changes every block
            // The cycles of 2, 3, 5 and 7 blocks meet in every combination within 210 blocks, and
            // 400 are run. Block 35, for example, has a single sample, the tiny level, and an
            // infinity on channel 1. Squaring 1.0e-30 gives 1.0e-60, which is zero in float.
            auto buffer = constantBlock (block % 7 == 0 ? 1 : 64, block % 3 == 0 ? 40.0f : 1.0e-30f);
            if (block % 5 == 0)
                buffer.setSample (1, 0, std::numeric_limits<float>::infinity());
            // The infinity sits at index 0 because that sample exists even in a one-sample block.
            p.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << rate;
        }

        // The meters are read after all the bad blocks, so a non-finite value that had entered one
        // of them and stayed there would show here.
        EXPECT_TRUE (std::isfinite (p.getInputRms()));
        EXPECT_TRUE (std::isfinite (p.getOutputRms()));
        EXPECT_TRUE (std::isfinite (p.getOutputPeak()));
    }
}
} // namespace
