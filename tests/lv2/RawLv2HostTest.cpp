// Dune in the leanest LV2 host: one that offers only the URID map and a maximum block length
// (no bounded block length, as some hosts, Ardour on PipeWire among them, do), and then runs
// blocks longer than it announced.

#include "RawLv2Host.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace dune::lv2_test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int announced = 256;

struct Stereo
{
    std::vector<float> left, right;
};

/** A steady tone with the same samples in both channels. */
Stereo makeTone (size_t length)
{
    Stereo tone { std::vector<float> (length), std::vector<float> (length) };

    for (size_t i = 0; i < length; ++i)
        tone.left[i] = tone.right[i] = 0.4f * std::sin (0.031f * static_cast<float> (i));

    return tone;
}

struct GainRange
{
    float lowest = 1.0f, highest = 1.0f;
};

/** The range of output-to-input ratios of the left channel from `from` on, where the tone is loud. */
GainRange gainRange (const Stereo& output, size_t from)
{
    const auto input = makeTone (output.left.size());
    GainRange range;

    for (size_t i = from; i < output.left.size(); ++i)
    {
        if (std::abs (input.left[i]) > 0.2f)
        {
            range.lowest = std::min (range.lowest, output.left[i] / input.left[i]);
            range.highest = std::max (range.highest, output.left[i] / input.left[i]);
        }
    }

    return range;
}

/** One second of the tone through the plug-in in runs of 10 ms. */
Stereo oneSecondInRunsOf480 (RawLv2Host& host)
{
    auto tone = makeTone (48000);

    for (uint32_t start = 0; start < 48000; start += 480)
        host.run (tone.left.data() + start, tone.right.data() + start, 480);

    return tone;
}

struct RunPlan
{
    const char* name;
    std::vector<uint32_t> runLengths;           // what the host runs, in order
    bool midiMode;                              // Trigger set to MIDI through a patch message
    std::vector<uint32_t> noteFrames;           // note-ons, in frames from the start
};

/** Processes `tone` with the given run lengths; the parameter change goes into the first run
    and every note-on into the run that contains it. */
Stereo processInRuns (RawLv2Host& host, Stereo tone, const std::vector<uint32_t>& runLengths,
                      bool midiMode, const std::vector<uint32_t>& noteFrames)
{
    uint32_t start = 0;

    for (const auto length : runLengths)
    {
        if (start == 0 && midiMode)
            host.addParameterChange (0, "triggerMode", 1.0f, true);

        for (const auto frame : noteFrames)
            if (frame >= start && frame < start + length)
                host.addNoteOn (frame - start, 60);

        host.run (tone.left.data() + start, tone.right.data() + start, length);
        start += length;
    }

    return tone;
}

class RawLv2HostRuns : public ::testing::TestWithParam<RunPlan> {};

TEST_P (RawLv2HostRuns, runsLongerThanAnnouncedSoundAsRunsOfTheAnnouncedLength)
{
    const auto& plan = GetParam();
    uint32_t total = 0;

    for (const auto length : plan.runLengths)
        total += length;

    RawLv2Host longRuns (sampleRate, announced);
    ASSERT_TRUE (longRuns.valid()) << longRuns.error();
    const auto result = processInRuns (longRuns, makeTone (total), plan.runLengths, plan.midiMode, plan.noteFrames);

    // The same audio in runs no longer than announced, cut where the module must cut the long
    // runs (each into pieces of the announced length and a remainder): the same to the sample.
    std::vector<uint32_t> shortRuns;

    for (const auto length : plan.runLengths)
        for (auto remaining = length; remaining > 0; remaining -= std::min<uint32_t> (remaining, announced))
            shortRuns.push_back (std::min<uint32_t> (remaining, announced));

    RawLv2Host reference (sampleRate, announced);
    ASSERT_TRUE (reference.valid()) << reference.error();
    const auto expected = processInRuns (reference, makeTone (total), shortRuns, plan.midiMode, plan.noteFrames);

    for (size_t i = 0; i < total; ++i)
    {
        ASSERT_TRUE (std::isfinite (result.left[i])) << i;
        ASSERT_EQ (result.left[i], result.right[i]) << "identical channels stay identical, sample " << i;
        ASSERT_EQ (result.left[i], expected.left[i]) << "sample " << i;
    }

    EXPECT_LT (gainRange (result, 0).lowest, 0.6f) << "the default duck (-6 dB) acts";
}

// Host Sync without a host position keeps ducking at its own tempo; in MIDI mode the notes
// fall inside pieces of the long runs other than the first.
INSTANTIATE_TEST_SUITE_P (Plans, RawLv2HostRuns, ::testing::Values (
    RunPlan { "HostSyncLongRuns",   { 4096, 1000, 256, 1, 9000 }, false, {} },
    RunPlan { "MidiNotesLongRuns",  { 8192, 777, 12000 },         true,  { 3000, 9100, 15333 } }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace

TEST (RawLv2Host, instantiatesWithOnlyTheUridMapAndAMaximumBlockLength)
{
    RawLv2Host host (sampleRate, announced);
    EXPECT_TRUE (host.valid()) << host.error();
}

TEST (RawLv2Host, anEnabledPortThatNeverChangesLeavesTheBypassToTheUser)
{
    RawLv2Host host (sampleRate, announced);
    ASSERT_TRUE (host.valid()) << host.error();

    float enabled = 1.0f;
    host.connectEnabledPort (&enabled);
    host.addParameterChange (0, "bypass", 1.0f, true);

    // After the bypass fade (0.1 s), the tone passes unchanged: the steady port left BYPASS on.
    const auto bypassed = gainRange (oneSecondInRunsOf480 (host), 4800);
    EXPECT_NEAR (bypassed.lowest, 1.0f, 1.0e-4f);
    EXPECT_NEAR (bypassed.highest, 1.0f, 1.0e-4f);

    // The host disables the plug-in, then enables it again: the bypass follows each change.
    enabled = 0.0f;
    const auto disabled = gainRange (oneSecondInRunsOf480 (host), 4800);
    EXPECT_NEAR (disabled.lowest, 1.0f, 1.0e-4f);
    EXPECT_NEAR (disabled.highest, 1.0f, 1.0e-4f);

    enabled = 1.0f;
    EXPECT_LT (gainRange (oneSecondInRunsOf480 (host), 4800).lowest, 0.6f) << "enabled again, the duck acts";
}
