// Real-time safety through the host's door: while a VST3 host calls the module's process()
// on its processing thread, nothing on that thread may allocate or free heap memory —
// neither the plug-in's own code nor JUCE's VST3 wrapper around it.

#include "support/HostedDune.h"
#include "HostedParameters.h"
#include "support/ThreadAllocations.h"
#include "SimulatedTransport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace dune::host_test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int preparedBlock = 512;
constexpr int warmUpBlocks = 8;
constexpr int countedBlocks = 240;

// Host block sizes cycle through these: full blocks, one sample, odd sizes. None is longer
// than the prepared maximum: a VST3 host must not exceed the maxSamplesPerBlock it set up,
// and JUCE 7.0.5's wrapper copies the host's input into scratch buffers of exactly that
// size, so a longer block would overrun them before the processor could split it. The
// processor's own splitting is covered by the processor-level allocation tests.
constexpr int blockSizes[] = { 512, 512, 1, 100, 511, 37, 512, 256 };

struct ParameterSweep
{
    const char* id;
    std::vector<float> values; // normalised
};

// Parameter changes between blocks, as host automation or a user turning knobs would make
// them; they include the switches that start cross-fades (Focus, Auto-Gain, Delta, Bypass,
// Invert) and the shape parameters that rebuild the shape table on the audio thread.
const std::vector<ParameterSweep> sweeps = {
    { "amount",    { 0.2f, 0.9f, 0.5f } },
    { "length",    { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f } },
    { "attack",    { 0.0f, 0.6f, 0.1f } },
    { "hold",      { 0.4f, 0.0f } },
    { "curve",     { 1.0f, 0.0f, 0.5f } },
    { "groove",    { 0.9f, 0.1f, 0.5f } },
    { "mix",       { 0.3f, 1.0f } },
    { "output",    { 0.2f, 0.8f, 0.5f } },
    { "focus",     { 1.0f, 0.0f, 0.6f } },
    { "focusFreq", { 0.1f, 0.9f, 0.5f } },
    { "offset",    { 0.3f, 0.7f, 0.5f } },
    { "autoGain",  { 1.0f, 0.0f } },
    { "delta",     { 1.0f, 0.0f } },
    { "bypass",    { 1.0f, 0.0f } },
    { "invert",    { 1.0f, 0.0f } },
};

struct RealtimeCase
{
    const char* name;
    bool midiMode;
    bool notes;
    bool changeParameters;
    bool switchTriggerMode;
    bool relocate;
};

class HostedRealtime : public ::testing::TestWithParam<RealtimeCase> {};

TEST_P (HostedRealtime, processingThreadNeverAllocates)
{
    if (! thread_allocations::isActive())
        GTEST_SKIP() << "the allocation counter is not in effect (sanitizer or valgrind owns the allocator)";

    const auto& c = GetParam();
    auto plugin = loadBuiltDune (sampleRate, preparedBlock);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (dune::render::applySettings (*plugin, { { "triggerMode", c.midiMode ? "MIDI" : "Host Sync" } }).isEmpty());

    // Resolve every hosted parameter before the processing thread starts.
    std::vector<std::pair<juce::AudioProcessorParameter*, const ParameterSweep*>> swept;

    for (const auto& sweep : sweeps)
    {
        auto* parameter = hostedParameter (*plugin, sweep.id);
        ASSERT_NE (parameter, nullptr) << sweep.id;
        swept.emplace_back (parameter, &sweep);
    }

    auto* triggerMode = hostedParameter (*plugin, "triggerMode");
    ASSERT_NE (triggerMode, nullptr);

    dune::render::SimulatedTransport transport (120.0, 0.0, true, sampleRate);
    plugin->setPlayHead (&transport);
    plugin->prepareToPlay (sampleRate, preparedBlock);

    juce::AudioBuffer<float> audio (2, preparedBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    thread_allocations::Tally tally;

    // The host's processing thread: a thread of its own, as in a DAW, while this thread
    // stays the message thread.
    std::thread processing ([&]
    {
        juce::Random random (42);

        for (int block = 0; block < warmUpBlocks + countedBlocks; ++block)
        {
            const auto length = blockSizes[static_cast<size_t> (block) % std::size (blockSizes)];

            // Host-side preparation of the block: outside the counted window.
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < length; ++i)
                    audio.setSample (channel, i, 0.25f * std::sin (0.05f * static_cast<float> (block * preparedBlock + i)));

            midi.clear();

            if (c.notes && block % 3 != 1)
            {
                // Up to four note-ons, two of them on the same sample.
                const auto at = random.nextInt (length);
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), at);
                midi.addEvent (juce::MidiMessage::noteOn (2, 64, 0.5f), at);
                midi.addEvent (juce::MidiMessage::noteOn (1, 67, static_cast<juce::uint8> (0)), random.nextInt (length));
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), random.nextInt (length));
            }

            if (c.changeParameters)
            {
                for (int k = 0; k < 3; ++k)
                {
                    const auto& [parameter, sweep] = swept[static_cast<size_t> (block * 3 + k) % swept.size()];
                    parameter->setValue (sweep->values[static_cast<size_t> (block) % sweep->values.size()]);
                }
            }

            if (c.switchTriggerMode && block % 5 == 0)
                triggerMode->setValue (triggerMode->getValue() < 0.5f ? 1.0f : 0.0f);

            if (c.relocate && block % 7 == 0)
                transport.relocate (random.nextDouble() * 64.0);

            juce::AudioBuffer<float> hostBlock (audio.getArrayOfWritePointers(), 2, length);

            if (block < warmUpBlocks)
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

    EXPECT_EQ (tally.calls, countedBlocks);
    EXPECT_EQ (tally.total.allocations, 0) << tally.firstEvents;
    EXPECT_EQ (tally.total.frees, 0) << tally.firstEvents;
}

INSTANTIATE_TEST_SUITE_P (Cases, HostedRealtime, ::testing::Values (
    RealtimeCase { "HostSyncPlaying",              false, false, false, false, false },
    RealtimeCase { "HostSyncWithParameterChanges", false, false, true,  false, true  },
    RealtimeCase { "MidiWithNoteOns",              true,  true,  false, false, false },
    RealtimeCase { "MidiWithNotesAndChanges",      true,  true,  true,  false, false },
    RealtimeCase { "ModeSwitchingUnderLoad",       false, true,  true,  true,  true  }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace

TEST (HostedRealtimeCounter, seesAllocationsMadeInsideTheLoadedModule)
{
    if (! thread_allocations::isActive())
        GTEST_SKIP() << "the allocation counter is not in effect (sanitizer or valgrind owns the allocator)";

    // Creating a hosted instance allocates inside the module (the processor, its parameter
    // tree); the counter must see that, or a zero from the real tests would mean nothing.
    initialiseJuce();
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    thread_allocations::Counts counts;
    {
        auto first = loadBuiltDune (sampleRate, preparedBlock); // loads the module once
        ASSERT_NE (first, nullptr);

        thread_allocations::Window window;
        plugin = loadBuiltDune (sampleRate, preparedBlock);
        counts = window.counts();
    }
    ASSERT_NE (plugin, nullptr);
    EXPECT_GT (counts.allocations, 100);
    EXPECT_GT (thread_allocations::Window::recordedEventsFrom ("Dune.so"), 0)
        << "allocations made by code inside the module are counted";
}
