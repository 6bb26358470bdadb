/*
 * Runs one processor from two threads: a worker feeds it 1500 blocks while the test thread keeps
 * copying snapshots until the worker sets an atomic flag. Values in each copy are checked for
 * range and finiteness, and the write count may not fall between copies. The repair and split
 * flags are gathered across polls and asked for once more after the join, which covers one raised
 * after the last poll.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// One thread processes audio while another copies what the editor copies, as fast as it can.
// Run under ThreadSanitizer this proves the hand-over is race-free; in any build it checks that
// a reader never sees a torn or impossible value.
TEST (PublishedValues, canBeReadWhileAudioIsProcessed)
{
    dune::DuneProcessor processor;
    setParameter (processor, "amount", 0.9f);
    setParameter (processor, "focus", 0.4f);
    setParameter (processor, "autoGain", 1.0f);
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        TestPlayHead head;
        processor.setPlayHead (&head);
        juce::MidiBuffer midi;
        int64_t counter = 0;
        double ppq = 0.0;

        for (int block = 0; block < 1500; ++block) // 8 s of audio
        {
            head.setPlaying (128.0, ppq);
            // Every tenth block has 300 samples, more than the 256 announced to prepareToPlay; the
            // split flag expected at the end depends on these.
            auto buffer = sineBlock (block % 10 == 0 ? 300 : 256, 440.0, 0.6f, 48000.0, counter);
            if (block % 97 == 0)
                buffer.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
            processor.processBlock (buffer, midi);
            // Advances by the block's real length, so 300-sample blocks keep the beat in step; 256
            // samples at 128 bpm add about 0.0114.
            ppq += 128.0 / 60.0 * buffer.getNumSamples() / 48000.0;
        }
        done = true;
    });

    int32_t lastCount = -1;
    int copies = 0;
    bool sawRepair = false, sawSplit = false;

    while (! done)
    {
        const auto history = processor.getHistorySnapshot();
        const auto engine = processor.getEngineSnapshot();

        ASSERT_GE (history.historyWriteCount, lastCount) << "the write count never goes back";
        lastCount = history.historyWriteCount;
        ASSERT_GE (history.historyWriteIndex, 0);
        ASSERT_LT (history.historyWriteIndex, 1024);
        for (size_t i = 0; i < 1024; ++i)
        {
            ASSERT_TRUE (std::isfinite (history.historyInRms[i]));
            ASSERT_LE (history.historyGainDb[i], 0.0f);
            ASSERT_GE (history.historyGainDb[i], -80.0f);
        }

        ASSERT_GE (engine.cyclePhase, 0.0f);
        ASSERT_LE (engine.cyclePhase, 1.0f);
        ASSERT_TRUE (std::isfinite (processor.getInputRms()));
        ASSERT_TRUE (std::isfinite (processor.getOutputPeak()));

        // The take call stands left of ||, so it still runs once the flag has been seen.
        sawRepair = processor.takeNonFiniteRepaired() || sawRepair;
        sawSplit = processor.takeBlockSplitOccurred() || sawSplit;
        ++copies;
    }

    audio.join();
    EXPECT_GT (copies, 10);
    EXPECT_GT (processor.getHistoryWriteCount(), 1500) << "about 8 s of columns were written";
    EXPECT_TRUE (sawRepair || processor.takeNonFiniteRepaired());
    EXPECT_TRUE (sawSplit || processor.takeBlockSplitOccurred());
}
} // namespace
