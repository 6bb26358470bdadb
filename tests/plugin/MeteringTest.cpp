/*
 * Feeds a DuneProcessor sine or constant blocks and checks the levels, level history, event flags
 * and host tempo it reports. A fixture test calls prepare() first, which attaches the play head
 * and sets rate and block size; run() then renders one block and moves the beat position on by its
 * length. Expected readings follow from the known amplitude and duration.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using dune::DuneProcessor;
using dune::LevelHistory;

struct MeteringFixture : ::testing::Test
{
    DuneProcessor processor;
    TestPlayHead head;
    juce::MidiBuffer midi;
    int64_t counter = 0;
    double ppq = 0.0;

    void prepare (double rate = 48000.0, int block = 480)
    {
        processor.setPlayHead (&head);
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
    }

    // The sine and the beat step both assume 48 kHz, whatever rate prepare() was given.
    void run (int numSamples, float amplitude, double frequency = 1000.0)
    {
        head.setPlaying (120.0, ppq);
        auto buffer = sineBlock (numSamples, frequency, amplitude, 48000.0, counter);
        processor.processBlock (buffer, midi);
        // At 120 BPM a second holds two beats, so 480 samples add 0.02.
        ppq += 2.0 * numSamples / 48000.0;
    }

    void runSeconds (double seconds, float amplitude)
    {
        for (int done = 0; done < (int) (seconds * 48000.0); done += 480)
            run (480, amplitude);
    }
};

TEST_F (MeteringFixture, peakIsPerBlockAndRmsFollowsA300msTimeConstant)
{
    setParameter (processor, "amount", 0.0f);
    prepare();

    runSeconds (0.3, 1.0f);
    EXPECT_NEAR (processor.getInputPeak(), 1.0f, 1.0e-3f);
    // After one time constant the mean square has reached 1 − e⁻¹ of 0.5.
    EXPECT_NEAR (processor.getInputRms(), std::sqrt (0.5f * (1.0f - std::exp (-1.0f))), 0.01f);

    // Now 3 s, or ten time constants, have passed, and the RMS has settled at the sine's 1/√2.
    runSeconds (2.7, 1.0f);
    EXPECT_NEAR (processor.getInputRms(), 0.7071f, 0.002f);
    EXPECT_NEAR (processor.getOutputRms(), 0.7071f, 0.002f) << "Amount 0 changes nothing";
    EXPECT_NEAR (processor.getOutputPeak(), 1.0f, 1.0e-3f);

    run (480, 0.25f);
    EXPECT_NEAR (processor.getInputPeak(), 0.25f, 1.0e-3f) << "peaks are not held between blocks";
}

TEST (LevelHistoryColumns, spanAbout1Over256SecondEach)
{
    // The rate is divided by 256 and rounded: 48000 gives 187.5, hence 188, and 8000 gives 31.25,
    // hence 31. The result is at least 1, and a zero or NaN rate falls back to 188.
    for (const auto [rate, samples] : { std::pair { 44100.0, 172 }, { 48000.0, 188 }, { 96000.0, 375 },
                                        { 8000.0, 31 }, { 100.0, 1 }, { 0.0, 188 },
                                        { std::numeric_limits<double>::quiet_NaN(), 188 } })
        EXPECT_EQ (LevelHistory::samplesPerColumnFor (rate), samples) << rate;

    LevelHistory fresh;
    EXPECT_EQ (fresh.getSamplesPerColumn(), 188) << "before the first prepare";
}

TEST_F (MeteringFixture, exactly188SamplesMakeAColumnAt48kHz)
{
    prepare (48000.0, 512);
    const int start = processor.getHistoryWriteCount();
    // A column fills across block borders: 187 samples leave it open and the next single sample
    // completes it.
    run (187, 0.5f);
    EXPECT_EQ (processor.getHistoryWriteCount(), start);
    run (1, 0.5f);
    EXPECT_EQ (processor.getHistoryWriteCount(), start + 1);

    const auto snapshot = processor.getHistorySnapshot();
    // The write index names the next free slot, so the finished column is in slot 0.
    EXPECT_EQ (snapshot.historyWriteIndex, 1);
    EXPECT_NEAR (snapshot.historyInPeak[0], 0.5f, 0.01f);
    EXPECT_NEAR (snapshot.historyInRms[0], 0.3536f, 0.01f);
    EXPECT_LE (snapshot.historyGainDb[0], 0.0f);
}

TEST_F (MeteringFixture, historyFreezes1Point5SecondsAfterSilenceAndResumes)
{
    prepare();
    runSeconds (0.5, 0.5f);
    EXPECT_TRUE (processor.isSignalPresent());

    runSeconds (1.4, 0.0f);
    EXPECT_TRUE (processor.isSignalPresent()) << "still within the 1.5 s hold";
    runSeconds (0.2, 0.0f);
    EXPECT_FALSE (processor.isSignalPresent());

    const int frozen = processor.getHistoryWriteCount();
    runSeconds (1.0, 0.0f);
    EXPECT_EQ (processor.getHistoryWriteCount(), frozen);

    run (480, 0.5f);
    EXPECT_TRUE (processor.isSignalPresent());
    EXPECT_GT (processor.getHistoryWriteCount(), frozen);
}

TEST_F (MeteringFixture, aDeepDuckShowsInTheGainColumnButNotUnderBypass)
{
    setParameter (processor, "amount", 1.0f);
    prepare();
    runSeconds (1.0, 0.5f);

    auto lowest = [this] (int columns)
    {
        const auto s = processor.getHistorySnapshot();
        float deepest = 0.0f;
        // Counts back from the newest column. Adding 1024 keeps the index from going negative
        // after a wrap: write index 5 and back 10 give slot 1019.
        for (int back = 1; back <= columns; ++back)
            deepest = std::min (deepest, s.historyGainDb[(size_t) ((s.historyWriteIndex - back + 1024) % 1024)]);
        return deepest;
    };

    // 200 columns of 188 samples last 0.78 s, longer than the default quarter-note cycle of 0.5 s
    // at 120 BPM.
    EXPECT_LT (lowest (200), -40.0f) << "a dip within the last 0.8 s";

    setParameter (processor, "bypass", 1.0f);
    runSeconds (0.5, 0.5f);
    EXPECT_EQ (lowest (100), 0.0f) << "the last 0.4 s, after the 10 ms fade";
}

TEST_F (MeteringFixture, eventFlagsAreReportedExactlyOnce)
{
    prepare (48000.0, 256);
    EXPECT_FALSE (processor.takeNonFiniteRepaired());

    head.setPlaying (120.0, 0.0);
    // 600 samples exceed the prepared 256, so one call raises both the split and the repair flag.
    auto buffer = constantBlock (600, 0.1f);
    // The last sample lies beyond two full blocks of 256, so the repair has to reach the remainder
    // too.
    buffer.setSample (1, 599, std::numeric_limits<float>::quiet_NaN());
    processor.processBlock (buffer, midi);

    // Taking a flag also clears it, which is why the second call returns false.
    EXPECT_TRUE (processor.takeNonFiniteRepaired());
    EXPECT_FALSE (processor.takeNonFiniteRepaired());
    EXPECT_TRUE (processor.takeBlockSplitOccurred());
    EXPECT_FALSE (processor.takeBlockSplitOccurred());
    EXPECT_EQ (buffer.getSample (1, 599), 0.0f);
}

TEST_F (MeteringFixture, hostTempoIsPublished)
{
    prepare();
    head.setPlaying (87.5, 0.0);
    auto buffer = constantBlock (480, 0.1f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.getHostBpm(), 87.5);

    head.position.setBpm (std::numeric_limits<double>::infinity());
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.getHostBpm(), 120.0);
}
} // namespace
