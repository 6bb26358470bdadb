/*
 * Counts heap allocations made inside processBlock while parameters, MIDI, block sizes and the bus
 * layout change between calls. The fixture prepares one processor, and its process() fills a
 * block, opens a counting window around the call alone and adds the result to a running total. The
 * main test walks through a list of cumulative changes, runs several block lengths after each and
 * expects the total to be zero. A second test allocates on purpose, to show that the counter does
 * react.
 */
#include "support/ProcessorHarness.h"
#include "support/ThreadAllocations.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
/** Runs processBlock with the allocation counter armed around each call only, so parameter
    changes made between blocks (as a host would, from another thread) are not counted. */
struct RealtimeFixture : ::testing::Test
{
    dune::DuneProcessor processor;
    TestPlayHead head;
    juce::MidiBuffer midi;
    // Sets the limits for process(): at most 4 channels and 4096 samples, as its blocks point into
    // this storage.
    juce::AudioBuffer<float> buffer { 4, 4096 };   // the main channels, then the sidechain's when it is on
    int channels = 2;
    double ppq = 0.0;
    int64_t counted = 0;

    // Skipping or failing here keeps the test body from running. The counter is reset after the
    // warm-up block, so allocations in that first call are not held against the processor.
    void SetUp() override
    {
        if (! thread_allocations::isActive())
            GTEST_SKIP() << "the allocator is replaced by a tool (valgrind or a sanitizer): nothing to count";

        processor.setPlayHead (&head);
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        midi.ensureSize (4096);
        process (512); // warm-up
        counted = 0;
    }

    // `numSamples` may exceed the 512 that were prepared but not the 4096 in `buffer`. The play
    // head moves on after each call, so successive blocks form one continuous timeline.
    void process (int numSamples, float level = 0.5f)
    {
        head.setPlaying (124.0, ppq);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, numSamples);
        // Samples 7, 307, 607 and so on keep a factor of 1 whatever the level, so a level of 0
        // still leaves isolated spikes. An infinite level gives infinities, and NaN at sample 0 of
        // channel 0, where infinity meets sin (0) = 0.
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                block.setSample (ch, i, (i % 300 == 7 ? 1.0f : level) * (float) std::sin (0.05 * i + ch));

        {
            // The count is read while the window is still open; filling the block above stays
            // outside it.
            thread_allocations::Window window;
            processor.processBlock (block, midi);
            counted += window.counts().allocations;
        }

        // At 124 BPM, 512 samples advance the position by 124 / 60 * 512 / 48000, about 0.022
        // quarter notes.
        ppq += 124.0 / 60.0 * numSamples / 48000.0;
    }
};

TEST_F (RealtimeFixture, processBlockNeverAllocates)
{
    // Changes accumulate: each entry runs on top of the settings left by those before it, so
    // reordering them changes what is covered.
    const std::vector<std::function<void()>> changes {
        [] {},
        [this] { setParameter (processor, "focus", 1.0f); },
        [this] { setParameter (processor, "focusFreq", 400.0f); },
        [this] { setParameter (processor, "autoGain", 1.0f); },
        [this] { setParameter (processor, "delta", 1.0f); },
        [this] { setParameter (processor, "bypass", 1.0f); },
        [this] { setParameter (processor, "bypass", 0.0f); setParameter (processor, "delta", 0.0f); },
        [this] { setParameter (processor, "invert", 1.0f); setParameter (processor, "groove", 0.3f); },
        [this] { setParameter (processor, "length", 0.0f); setParameter (processor, "offset", -20.0f); },
        [this] { setParameter (processor, "attack", 0.9f); setParameter (processor, "hold", 0.7f); setParameter (processor, "curve", 0.1f); },
        [this] { setParameter (processor, "triggerMode", 1.0f);
                 // process() does not clear `midi` itself. Offsets 17 and 300 fall inside a
                 // 512-sample block, but 1500 is reached only by the 2000-sample call. The note-on
                 // with velocity 0 counts as a note-off in MIDI.
                 midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 17);
                 midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 90), 17);
                 midi.addEvent (juce::MidiMessage::noteOn (1, 67, (juce::uint8) 0), 300);
                 midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 70), 1500); },
        [this] { midi.clear(); setParameter (processor, "triggerMode", 0.0f); setParameter (processor, "focus", 0.0f); },
        [this] { setParameter (processor, "mix", 0.3f); setParameter (processor, "output", 12.0f); },
        [this] { setParameter (processor, "feel", 1.0f); setParameter (processor, "velocity", 1.0f); },
        [this] { setParameter (processor, "audioTrigger", 1.0f); setParameter (processor, "threshold", -40.0f);
                 setParameter (processor, "holdOff", 10.0f); },
        [this] { setParameter (processor, "triggerKey", 2.0f); }, // Sidechain, while the host does not feed one
        [this] { // The host turns the sidechain on (off the audio thread, then prepares again).
                 // `channels` goes to 4 only after the layout is accepted and prepared, so later
                 // blocks carry two main channels followed by two sidechain channels. A refused
                 // layout leaves the lambda early and keeps it at 2.
                 juce::AudioProcessor::BusesLayout layout;
                 layout.inputBuses.add (juce::AudioChannelSet::stereo());
                 layout.inputBuses.add (juce::AudioChannelSet::stereo());
                 layout.outputBuses.add (juce::AudioChannelSet::stereo());
                 ASSERT_TRUE (processor.setBusesLayout (layout));
                 processor.prepareToPlay (48000.0, 512);
                 channels = 4; },
        [this] { setParameter (processor, "triggerKey", 0.0f); setParameter (processor, "focus", 1.0f); },
    };

    for (const auto& change : changes)
    {
        change();
        process (512);
        process (2000); // longer than prepared: split into sub-blocks
        process (1);
        process (37, 0.0f);
    }

    // Non-finite input is repaired in place without allocating either.
    buffer.setSample (0, 5, std::numeric_limits<float>::quiet_NaN());
    process (64, std::numeric_limits<float>::infinity());

    EXPECT_EQ (counted, 0) << "heap allocations on the audio thread";
}

TEST_F (RealtimeFixture, theCounterSeesAllocationsInsideTheScope)
{
    // Guards against a counter that cannot fail: an allocation in the window is counted.
    thread_allocations::Window window;
    std::vector<float> grown (1000);
    EXPECT_GE (window.counts().allocations, 1);
}
} // namespace
