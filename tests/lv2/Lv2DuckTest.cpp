// The audible result through the LV2 door: the duck follows the host's beat grid whether the
// host sends its position with every run or only when it changes, and MIDI note-ons arriving
// through the atom input fire the duck in MIDI mode.

#include "HostedLv2.h"
#include "support/HostedDune.h"
#include "Renderer.h"
#include "RenderSummary.h"
#include "TestSignal.h"

#include <gtest/gtest.h>

using namespace dune::lv2_test;

namespace
{
constexpr double sampleRate = 48000.0;

struct GridCase
{
    const char* name;
    double bpm;
    int blockSize;
    bool positionOnlyAtStart;
};

class Lv2Duck : public HostedLv2Test, public ::testing::WithParamInterface<GridCase> {};

TEST_P (Lv2Duck, dipsOncePerBeatOnTheHostsGrid)
{
    const auto& c = GetParam();
    auto plugin = loadBuiltDuneLv2 (sampleRate, c.blockSize);
    ASSERT_NE (plugin, nullptr);

    constexpr int bars = 4, beats = bars * 4;
    const auto beatSeconds = 60.0 / c.bpm;
    const auto input = dune::render::makeTestSignal (sampleRate, c.bpm, bars);

    dune::render::RenderSettings settings;
    settings.sampleRate = sampleRate;
    settings.blockSize = c.blockSize;
    settings.bpm = c.bpm;
    settings.positionOnlyAtStart = c.positionOnlyAtStart;
    const auto rendered = dune::render::renderThrough (*plugin, input, settings);
    ASSERT_TRUE (rendered.error.isEmpty()) << rendered.error;

    dune::host_test::expectOneDipAtTheStartOfEachBeat (dune::host_test::windowedGainDb (input, rendered.output, sampleRate),
                                                       beats, beatSeconds);

    EXPECT_EQ (dune::render::summariseRender (input, rendered.output, sampleRate, c.bpm).dips, beats);
}

// Without a position the plug-in would keep ducking at its fallback tempo of 120 bpm, so the
// position-only-at-start case at another tempo shows that the position is carried forward.
INSTANTIATE_TEST_SUITE_P (Cases, Lv2Duck, ::testing::Values (
    GridCase { "At120PositionEveryRun",     120.0, 512, false },
    GridCase { "At120PositionOnlyAtStart",  120.0, 512, true },
    GridCase { "At97PositionOnlyAtStart",    97.0, 333, true }),
    [] (const auto& info) { return std::string (info.param.name); });

// Hosted through JUCE: see HostedLv2Test.
struct Lv2Midi : HostedLv2Test {};
} // namespace

TEST_F (Lv2Midi, noteOnsThroughTheAtomInputFireTheDuckInMidiMode)
{
    auto plugin = loadBuiltDuneLv2 (sampleRate, 256);
    ASSERT_NE (plugin, nullptr);

    auto* triggerMode = lv2Parameter (*plugin, "triggerMode");
    ASSERT_NE (triggerMode, nullptr);
    triggerMode->setValueNotifyingHost (1.0f); // "MIDI"

    const double noteTimes[] = { 0.4, 1.1, 1.75 };
    const auto input = dune::render::makeTestSignal (sampleRate, 120.0, 1);

    dune::render::RenderSettings settings;
    settings.sampleRate = sampleRate;
    settings.blockSize = 256;
    settings.bpm = 120.0;
    settings.playing = false;

    for (const auto time : noteTimes)
        settings.notes.push_back ({ time, 60, 100 });

    const auto rendered = dune::render::renderThrough (*plugin, input, settings);
    ASSERT_TRUE (rendered.error.isEmpty()) << rendered.error;
    const auto gains = dune::host_test::windowedGainDb (input, rendered.output, sampleRate);

    const auto deepestBetween = [&] (double from, double to)
    {
        double deepest = 0.0;

        for (const auto& [time, db] : gains)
            if (time >= from && time < to)
                deepest = std::min (deepest, db);

        return deepest;
    };

    EXPECT_GT (deepestBetween (0.05, 0.38), -0.5) << "no duck before the first note";

    for (const auto time : noteTimes)
    {
        SCOPED_TRACE ("note at " + std::to_string (time) + " s");
        EXPECT_LT (deepestBetween (time, time + 0.15), -4.0) << "the note fires a duck at once";
        EXPECT_GT (deepestBetween (time - 0.06, time - 0.01), -1.0) << "recovered before the note";
    }

    EXPECT_EQ (dune::render::summariseRender (input, rendered.output, sampleRate, 120.0).dips,
               static_cast<int> (std::size (noteTimes)));
}
