// Real-time safety of the LV2 run: while a host calls the module's run() on its processing
// thread, nothing on that thread may allocate or free heap memory, neither Dune's code nor
// JUCE's LV2 client around it, whatever the run brings: parameter changes, note-ons, time
// positions, the host's enabled switch, runs longer than announced. The raw host measures
// the module's run() alone; through JUCE's LV2 host, the whole host block is measured.

#include "HostedLv2.h"
#include "RawLv2Host.h"
#include "SimulatedTransport.h"
#include "support/ThreadAllocations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace dune::lv2_test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int announced = 512;

// The first runs may do first-time work on the audio thread; every later one is counted.
constexpr int warmUpRuns = 16;
constexpr int countedRawRuns = 384;
constexpr int countedHostedBlocks = 284;

// Run lengths cycle through these: full, one frame, odd, and longer than announced.
constexpr uint32_t runLengths[] = { 512, 1, 100, 2048, 511, 37, 1500, 256 };

struct Change
{
    const char* identifier;
    float plain;
    bool integer;
};

const Change changes[] = {
    { "amount", 0.9f, false }, { "length", 1.0f, true }, { "attack", 0.6f, false }, { "hold", 0.3f, false },
    { "curve", 0.0f, false }, { "groove", 0.2f, false }, { "mix", 0.5f, false }, { "output", -6.0f, false },
    { "focus", 1.0f, false }, { "focusFreq", 300.0f, false }, { "offset", 20.0f, false }, { "autoGain", 1.0f, true },
    { "delta", 1.0f, true }, { "invert", 1.0f, true }, { "bypass", 1.0f, true }, { "triggerMode", 1.0f, true },
    { "amount", 0.3f, false }, { "length", 4.0f, true }, { "focus", 0.0f, false }, { "autoGain", 0.0f, true },
    { "delta", 0.0f, true }, { "invert", 0.0f, true }, { "bypass", 0.0f, true }, { "triggerMode", 0.0f, true },
};

/** A position with Ardour's keys (no song position in beats), somewhere in bar `bar`. */
TimePosition ardourLikePosition (int bar, float bpm)
{
    TimePosition position;
    position.frame = bar * 1920;
    position.speed = 1.0f;
    position.bar = bar;
    position.barBeat = 1.5f;
    position.beatUnit = 4;
    position.beatsPerBar = 4.0f;
    position.beatsPerMinute = bpm;
    position.ardourScale = 1.0;
    return position;
}

// Hosted through JUCE: see HostedLv2Test.
struct Lv2HostedRealtime : HostedLv2Test {};
} // namespace

TEST (RawLv2Realtime, theRunNeverAllocates)
{
    if (! thread_allocations::isActive())
        GTEST_SKIP() << "the allocation counter is not in effect (sanitizer or valgrind owns the allocator)";

    RawLv2Host host (sampleRate, announced);
    ASSERT_TRUE (host.valid()) << host.error();

    float enabled = 1.0f;
    host.connectEnabledPort (&enabled);

    // Map every URI the runs will use before the processing thread starts.
    for (const auto& change : changes)
        host.addParameterChange (0, change.identifier, change.plain, change.integer);

    host.addTimePosition (EventPort::time, 0, ardourLikePosition (0, 128.0f));

    std::vector<float> left (4096), right (4096);
    host.run (left.data(), right.data(), 64);

    thread_allocations::Tally tally;

    std::thread processing ([&]
    {
        for (int run = 0; run < warmUpRuns + countedRawRuns; ++run)
        {
            const auto length = runLengths[static_cast<size_t> (run) % std::size (runLengths)];

            // The host prepares the run outside the counted window.
            for (uint32_t i = 0; i < length; ++i)
                left[i] = right[i] = 0.3f * std::sin (0.02f * static_cast<float> (run * 512 + static_cast<int> (i)));

            const auto& change = changes[static_cast<size_t> (run) % std::size (changes)];
            host.addParameterChange (length / 2, change.identifier, change.plain, change.integer);

            if (run % 3 == 0)
            {
                host.addNoteOn (0, 60);
                host.addNoteOn (length - 1, 64);
            }

            // Positions as Ardour writes them to the time port: at the start of most runs, and
            // now and then a tempo change or a locate inside the run, which splits it there.
            if (run % 4 != 3)
                host.addTimePosition (EventPort::time, 0, ardourLikePosition (run, 128.0f));

            if (run % 5 == 2)
                host.addTimePosition (EventPort::time, length / 3, ardourLikePosition (run + 1000, 97.0f));

            if (run % 50 == 25)
                enabled = enabled > 0.5f ? 0.0f : 1.0f;

            host.prepareRun (left.data(), right.data());

            if (run < warmUpRuns)
            {
                host.runOnly (length); // warm-up: first-time work on the audio thread is allowed
            }
            else
            {
                tally.measure ("run " + std::to_string (run), [&] { host.runOnly (length); });
            }

            host.finishRun();
        }
    });

    processing.join();

    EXPECT_EQ (tally.calls, countedRawRuns);
    EXPECT_EQ (tally.total.allocations, 0) << tally.firstEvents;
    EXPECT_EQ (tally.total.frees, 0) << tally.firstEvents;
}

TEST (RawLv2Realtime, theCounterSeesAllocationsInsideTheModule)
{
    if (! thread_allocations::isActive())
        GTEST_SKIP() << "the allocation counter is not in effect (sanitizer or valgrind owns the allocator)";

    // Instantiating allocates inside the module (the processor, its parameters); the counter
    // must see that, or a zero from the run would mean nothing.
    RawLv2Host first (sampleRate, announced); // loads the module and JUCE inside it once
    ASSERT_TRUE (first.valid()) << first.error();

    thread_allocations::Counts counts;
    {
        thread_allocations::Window window;
        RawLv2Host second (sampleRate, announced);
        counts = window.counts();
        ASSERT_TRUE (second.valid()) << second.error();
    }

    EXPECT_GT (counts.allocations, 100);
    EXPECT_GT (thread_allocations::Window::recordedEventsFrom ("libDune.so"), 0);
}

TEST_F (Lv2HostedRealtime, processingThroughJucesLv2HostNeverAllocates)
{
    if (! thread_allocations::isActive())
        GTEST_SKIP() << "the allocation counter is not in effect (sanitizer or valgrind owns the allocator)";

    auto plugin = loadBuiltDuneLv2 (sampleRate, announced);
    ASSERT_NE (plugin, nullptr);

    std::vector<juce::AudioProcessorParameter*> swept;

    for (const auto& change : changes)
    {
        swept.push_back (lv2Parameter (*plugin, change.identifier));
        ASSERT_NE (swept.back(), nullptr) << change.identifier;
    }

    dune::render::SimulatedTransport transport (120.0, 0.0, true, sampleRate);
    plugin->setPlayHead (&transport);
    plugin->prepareToPlay (sampleRate, announced);

    juce::AudioBuffer<float> audio (2, announced);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    thread_allocations::Tally tally;

    std::thread processing ([&]
    {
        constexpr int hostBlocks[] = { 512, 1, 100, 511, 37, 256 };

        for (int block = 0; block < warmUpRuns + countedHostedBlocks; ++block)
        {
            const auto length = hostBlocks[static_cast<size_t> (block) % std::size (hostBlocks)];

            for (int i = 0; i < length; ++i)
                audio.setSample (0, i, 0.3f * std::sin (0.02f * static_cast<float> (block * 512 + i)));

            audio.copyFrom (1, 0, audio, 0, 0, length);
            midi.clear();

            if (block % 3 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), length / 2);

            // Automation: a changed value is written into the next run's events.
            swept[static_cast<size_t> (block) % swept.size()]->setValue (static_cast<float> (block % 7) / 6.0f);

            if (block % 50 == 25)
                transport.relocate (static_cast<double> (block));

            juce::AudioBuffer<float> hostBlock (audio.getArrayOfWritePointers(), 2, length);

            if (block < warmUpRuns)
            {
                plugin->processBlock (hostBlock, midi);
            }
            else
            {
                tally.measure ("block " + std::to_string (block), [&] { plugin->processBlock (hostBlock, midi); });
            }

            transport.advance (length);
        }
    });

    processing.join();
    plugin->releaseResources();
    plugin->setPlayHead (nullptr);

    EXPECT_EQ (tally.calls, countedHostedBlocks);
    EXPECT_EQ (tally.total.allocations, 0) << tally.firstEvents;
    EXPECT_EQ (tally.total.frees, 0) << tally.firstEvents;
}
