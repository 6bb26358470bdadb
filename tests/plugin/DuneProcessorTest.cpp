/*
 * Drives the whole processor as a host would: give it a play head, prepare it, pass constant
 * blocks through processBlock, then look at the samples and the engine snapshot. Because the input
 * is steady, a change in the output level comes from the gain. The play head carries tempo and
 * position, and the caller has to move the position on between blocks. Covered are blocks larger
 * than the prepared size, the unprepared state, bus layouts, the fixed answers a host asks for,
 * and running without a position.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using dune::DuneProcessor;

/** Renders the same playing transport through a processor prepared for `preparedBlock`
    samples while the host delivers `hostBlock`-sample blocks. */
std::vector<float> renderPlaying (int preparedBlock, int hostBlock, int totalSamples, bool* splitReported = nullptr)
{
    DuneProcessor processor;
    TestPlayHead head;
    processor.setPlayHead (&head);
    setParameter (processor, "amount", 1.0f);
    setParameter (processor, "length", 2.0f); // 1/8: several dips per block sequence
    processor.setRateAndBufferSizeDetails (48000.0, preparedBlock); // as every host does before prepare
    processor.prepareToPlay (48000.0, preparedBlock);

    // The output grows by whole host blocks, so it has exactly totalSamples entries only when that
    // is a multiple of hostBlock: 6000 is ten blocks of 600.
    std::vector<float> out;
    juce::MidiBuffer midi;
    double ppq = 3.0;
    for (int done = 0; done < totalSamples; done += hostBlock)
    {
        // The position holds for the first sample of the coming block, so it is stated again each
        // time round. At 128 BPM a block of 600 samples covers 128 / 60 * 600 / 48000 = 0.0267
        // quarter notes, which the end of the loop adds to ppq.
        head.setPlaying (128.0, ppq);
        // processBlock overwrites its buffer, so each round needs a new one; otherwise the gain
        // would be applied to output that is already ducked.
        auto buffer = constantBlock (hostBlock, 0.5f);
        processor.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + hostBlock);
        ppq += 128.0 / 60.0 * hostBlock / 48000.0;
    }

    // Read after the last block, so the flag tells whether a split happened anywhere in the run.
    if (splitReported != nullptr)
        *splitReported = processor.takeBlockSplitOccurred();
    return out;
}

// Both renders get the same host blocks and the same positions; only the prepared size differs. A
// difference between them can therefore come only from how a block is cut up and how the position
// is carried from one sub-block to the next.
TEST (DuneProcessor, oversizedHostBlocksAreSplitWithTheTransportAdvancedPerSubBlock)
{
    bool split = false;
    const auto whole = renderPlaying (600, 600, 6000, &split);
    EXPECT_FALSE (split);

    // 256 + 256 + 88: each sub-block continues the cycle exactly where the previous one ended.
    const auto pieces = renderPlaying (256, 600, 6000, &split);
    EXPECT_TRUE (split);
    ASSERT_EQ (pieces.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i)
        ASSERT_NEAR (pieces[i], whole[i], 1.0e-5f) << "sample " << i;

    // prepareToPlay (0, 0): 44.1 kHz and one-sample sub-blocks.
    DuneProcessor tiny;
    TestPlayHead head;
    head.setPlaying (120.0, 0.0);
    tiny.setPlayHead (&head);
    tiny.prepareToPlay (0.0, 0);
    auto buffer = constantBlock (512, 0.5f);
    juce::MidiBuffer midi;
    tiny.processBlock (buffer, midi);
    EXPECT_TRUE (tiny.takeBlockSplitOccurred());
    EXPECT_FALSE (tiny.takeBlockSplitOccurred()) << "reported once";
    const float deepest = buffer.getMagnitude (0, 512);
    EXPECT_LE (deepest, 0.5f);
    EXPECT_LT (buffer.getSample (0, 511), 0.5f) << "one-sample sub-blocks still duck";
    // 120 BPM is two quarter notes a second, so 512 samples at 44.1 kHz move the phase by 512 * 2
    // / 44100 = 0.0232. At 48 kHz it would be 0.0213, far outside the tolerance, so this also pins
    // the fallback rate.
    EXPECT_NEAR (tiny.getEngineSnapshot().cyclePhase, 512.0 * 2.0 / 44100.0, 1.0e-5) << "at the 44.1 kHz fallback rate";
}

TEST (DuneProcessor, passesAudioThroughUntouchedWhenNotPrepared)
{
    DuneProcessor processor;
    juce::MidiBuffer midi;
    auto expected = constantBlock (256, 0.25f);
    // A NaN equals nothing, itself included, so this sample is checked with std::isnan below.
    expected.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());

    auto before = expected;
    processor.processBlock (before, midi);
    EXPECT_TRUE (std::isnan (before.getSample (0, 3))) << "not even repaired: the processor is not running";
    EXPECT_EQ (before.getSample (1, 100), 0.25f);

    // Releasing must bring back the pass-through state: a processor that was prepared once behaves
    // like one that never was.
    processor.prepareToPlay (48000.0, 256);
    processor.releaseResources();
    auto after = constantBlock (256, 0.25f);
    processor.processBlock (after, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (after.getSample (ch, i), 0.25f);

    // Nothing is asserted about these two buffers; returning normally is the result wanted. The
    // processor is prepared again first, so that they reach the running path and not the
    // pass-through one.
    juce::AudioBuffer<float> empty (2, 0), noChannels (0, 16);
    processor.prepareToPlay (48000.0, 256);
    processor.processBlock (empty, midi);
    processor.processBlock (noChannels, midi);
}

TEST (DuneProcessor, acceptsMatchingMonoOrStereoLayoutsOnly)
{
    DuneProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 2) << "the main input and the sidechain";
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabledByDefault());

    using Set = juce::AudioChannelSet;
    // The order of the input buses matters: the main input is bus 0 and the sidechain bus 1.
    // Leaving out the third argument describes a host that has the sidechain switched off.
    const auto layout = [] (Set in, Set out, Set sidechain = Set::disabled())
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.inputBuses.add (sidechain);
        l.outputBuses.add (out);
        return l;
    };

    // The sidechain may be mono or stereo whatever the width of the main bus, but no wider.
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo(), Set::stereo())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo(), Set::mono())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::mono(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo(), Set::create5point1())));

    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::create5point1(), Set::create5point1())));
}

TEST (DuneProcessor, identityAndHostFacingValues)
{
    DuneProcessor processor;
    EXPECT_EQ (processor.getName(), "Dune");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    // Compares pointers: the host has to be given the very parameter held in the tree, not another
    // one with the same value.
    EXPECT_EQ (processor.getBypassParameter(), processor.parameterTree.getParameter ("bypass"));
    processor.prepareToPlay (44100.0, 128);
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST (DuneProcessor, aPlayHeadWithoutPositionRunsAt120Bpm)
{
    DuneProcessor processor;
    TestPlayHead head;
    head.hasPosition = false;
    processor.setPlayHead (&head);
    processor.prepareToPlay (48000.0, 480);

    auto buffer = constantBlock (480, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.getHostBpm(), 120.0);
    // 480 samples are 10 ms, or 0.02 of a quarter note at 120 BPM. The phase moves although the
    // transport counts as stopped.
    EXPECT_NEAR (processor.getEngineSnapshot().cyclePhase, 480.0 * 2.0 / 48000.0, 1.0e-6);
    EXPECT_FALSE (processor.getEngineSnapshot().transportPlaying);
}
} // namespace
