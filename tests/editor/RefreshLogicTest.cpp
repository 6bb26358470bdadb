// The refresh tick's plain decisions, fed with numbers.

#include "editor/RefreshLogic.h"

#include <gtest/gtest.h>

// Feeds plain numbers to the functions in dune::refresh and checks the texts, display values and
// positions they return, with no editor opened. The tests of decide() fill a Published snapshot,
// mostly through playing(), change the fields in question and pass it in with the memory of the
// tick before, or {} for a first tick. The result carries what to show and the memory for the next
// tick, so a sequence of ticks behaves as one only when that memory is handed on.
TEST (ReadoutTexts, BothReadoutsShowZeroWithoutASignForTheSmallestValues)
{
    // The two readouts differ on purpose. Output is held to -60 to 6 dB, so 10 shows as 6.0 and
    // -70 as -60.0. Gain reduction shows any positive value as 0.0 but lets -70 through, and it
    // still reads 0.0 at -0.06, where output already rounds to -0.1.
    const struct { float heldDb; const char* output; const char* gainReduction; } cases[] = {
        { 0.0f, "0.0 dB", "0.0 dB" },
        { -0.0f, "0.0 dB", "0.0 dB" },
        { -0.01f, "0.0 dB", "0.0 dB" },
        { -0.04f, "0.0 dB", "0.0 dB" },
        { -0.06f, "-0.1 dB", "0.0 dB" },
        { -0.15f, "-0.2 dB", "-0.2 dB" },
        { 0.04f, "0.0 dB", "0.0 dB" },
        { -6.0f, "-6.0 dB", "-6.0 dB" },
        { 3.0f, "3.0 dB", "0.0 dB" },
        { 10.0f, "6.0 dB", "0.0 dB" },
        { -70.0f, "-60.0 dB", "-70.0 dB" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (dune::refresh::outputReadout (c.heldDb, true).text, c.output) << c.heldDb;
        EXPECT_EQ (dune::refresh::gainReductionReadout (c.heldDb, true).text, c.gainReduction) << c.heldDb;
    }
}

namespace
{
// A snapshot with signal present and history written, so it counts as neither silent nor idle.
// Phase 0.25 is a recognisable value that the silence test looks for again later.
dune::refresh::Published playing (float lengthBeats, double hostBpm)
{
    dune::refresh::Published now;
    now.present = true;
    now.params.lengthBeats = lengthBeats;
    now.hostBpm = hostBpm;
    now.engine.cyclePhase = 0.25f;
    now.engine.cycleIndex = 7;
    now.historyWriteCount = 1;
    return now;
}
} // namespace

TEST (RefreshDecision, CycleUsesTheEnginesTempoRule)
{
    // At one beat per cycle the length in seconds is 60 / bpm, so 100 bpm gives 0.6 s. Tempos
    // above 999 are capped there, while 1 and below, NaN and infinity become 120.
    const struct { double hostBpm, shownBpm; } cases[] = {
        { 100.0, 100.0 }, { 999.0, 999.0 }, { 2000.0, 999.0 },
        // Where the engine falls back to 120 bpm, so does the display (not to 1 bpm).
        { 1.0, 120.0 }, { 0.5, 120.0 }, { 0.0, 120.0 }, { -30.0, 120.0 },
        { std::numeric_limits<double>::quiet_NaN(), 120.0 }, { std::numeric_limits<double>::infinity(), 120.0 },
    };

    for (const auto& c : cases)
    {
        // The empty memory makes each case a first tick, so no cycle held from the case before can
        // hide a wrong tempo.
        const auto shown = dune::refresh::decide ({}, playing (1.0f, c.hostBpm));
        EXPECT_EQ (shown.display.bpm, c.shownBpm) << c.hostBpm;
        EXPECT_FLOAT_EQ (shown.display.cycleSeconds, (float) (60.0 / c.shownBpm)) << c.hostBpm;
    }

    // Length comes as the engine reads it: a choice's beats, shown by its index.
    EXPECT_EQ (dune::refresh::decide ({}, playing (0.5f, 120.0)).display.lengthIndex, 2);
    EXPECT_EQ (dune::refresh::decide ({}, playing (2.0f, 120.0)).display.lengthIndex, 4);

    // Feel stretches the shown cycle and marks the Length's name: "1/8T", "1/4.".
    const struct { float lengthBeats; int feel; float cycleSeconds; const char* mark; } feels[] = {
        { 0.5f, 1, 0.5f * 2.0f / 3.0f * 0.5f, "T" }, { 1.0f, 2, 0.75f, "." }, { 1.0f, 0, 0.5f, "" },
    };

    for (const auto& f : feels)
    {
        auto now = playing (f.lengthBeats, 120.0);
        // The snapshot carries the factor, not the index, so the mark has to be worked out from
        // the factor. At 120 bpm a beat lasts 0.5 s: half a beat times 2/3 gives about 0.167 s,
        // and one beat times 1.5 gives 0.75 s.
        now.params.feelFactor = dune::kFeelFactors[(size_t) f.feel];
        const auto shown = dune::refresh::decide ({}, now);
        EXPECT_FLOAT_EQ (shown.display.cycleSeconds, f.cycleSeconds) << f.feel;

        embervault::gui::VisualiserState state;
        shown.display.applyTo (state);
        EXPECT_EQ (state.lengthMark, f.mark) << f.feel;
        EXPECT_FLOAT_EQ (state.lengthStretch, dune::kFeelFactors[(size_t) f.feel]) << f.feel;
    }
}

TEST (RefreshDecision, SilenceHoldsTheLastCycleAndCountdownsRunOut)
{
    auto memory = dune::refresh::decide ({}, playing (1.0f, 120.0)).memory;
    EXPECT_FLOAT_EQ (memory.shownCycleSeconds, 0.5f);

    // These values would give a cycle of 0.25 s at phase 0.9, so seeing 0.5 s and 0.25 below
    // proves that the held ones are shown.
    auto silent = playing (0.25f, 60.0);
    silent.present = false;
    silent.engine.cyclePhase = 0.9f;
    silent.nonFiniteRepaired = true;
    auto shown = dune::refresh::decide (memory, silent);
    EXPECT_FLOAT_EQ (shown.display.cycleSeconds, 0.5f);
    EXPECT_FLOAT_EQ (shown.display.cyclePhase, 0.25f);
    EXPECT_EQ (shown.display.cycleIndex, 7);
    EXPECT_TRUE (shown.display.noSignal);
    EXPECT_FALSE (shown.display.idle);
    EXPECT_STREQ (shown.status.text, "SIGNAL FIXED");

    // The event shows for 89 more ticks, then the status falls back to the trigger source.
    silent.nonFiniteRepaired = false;
    int ticks = 0;
    // The countdown lives in the memory, so each pass must feed the returned one back in. The call
    // that saw the repair has already used one tick, hence the minus one below.
    for (memory = shown.memory; memory.signalFixedTicks > 0; ++ticks)
        memory = dune::refresh::decide (memory, silent).memory;
    EXPECT_EQ (ticks, dune::refresh::signalFixedTicks - 1);
    EXPECT_STREQ (dune::refresh::decide (memory, silent).status.text, "SYNC READY");

    silent.params.triggerMode = dune::TriggerMode::midi;
    EXPECT_STREQ (dune::refresh::decide (memory, silent).status.text, "MIDI TRIG");
}

TEST (RefreshDecision, TheStatusChipNamesTheAudioTriggersKeyAndASilentSidechain)
{
    using KeySource = dune::DuckEngine::KeySource;
    const struct { KeySource source; bool silent; const char* text; } cases[] = {
        { KeySource::input, false, "AUDIO INPUT" },
        { KeySource::sidechain, false, "AUDIO SIDECHAIN" },
        { KeySource::sidechain, true, "SIDECHAIN SILENT" },
        { KeySource::missingSidechain, true, "SIDECHAIN SILENT" },
        { KeySource::none, false, "HOST SYNC" },
    };

    for (const auto& c : cases)
    {
        auto now = playing (1.0f, 120.0);
        now.engine.transportPlaying = true;
        // The engine's snapshot holds the key source as a plain 32-bit integer, so the enum needs
        // a cast.
        now.engine.keySource = (std::int32_t) c.source;
        now.engine.keySilent = c.silent;
        EXPECT_STREQ (dune::refresh::decide ({}, now).status.text, c.text) << (int) c.source;
    }

    // The threshold is drawn over the input's envelopes when the input is the key, with the
    // key's level beside it; not for a sidechain, whose level the display does not show.
    auto now = playing (1.0f, 120.0);
    // -20 dB is a gain of 10^(-20/20) = 0.1, the linear value expected for the drawn threshold.
    now.params.thresholdDb = -20.0f;
    now.engine.keyLevel = 0.3f;
    now.engine.keySource = (std::int32_t) KeySource::input;
    const auto overInput = dune::refresh::decide ({}, now).display;
    EXPECT_FLOAT_EQ (overInput.keyThreshold, 0.1f);
    EXPECT_FLOAT_EQ (overInput.keyLevel, 0.3f);

    // Only the source changes here; the threshold is still -20 dB, so the zero comes from the key
    // being a sidechain.
    now.engine.keySource = (std::int32_t) KeySource::sidechain;
    EXPECT_EQ (dune::refresh::decide ({}, now).display.keyThreshold, 0.0f);
}

TEST (RefreshDecision, NothingPlayedYetIsIdleAndReadoutsShowTheDash)
{
    dune::refresh::Published now;
    const auto shown = dune::refresh::decide ({}, now);
    EXPECT_TRUE (shown.display.idle);
    EXPECT_EQ (shown.gainReduction.text, dune::refresh::absentValueText());
    EXPECT_EQ (shown.output.text, dune::refresh::absentValueText());
    EXPECT_FALSE (shown.display.amountRecentlyChanged);   // the first tick never lights it
}

TEST (BubblePlacement, BesideThePointerAndInsideTheEditor)
{
    // At pointer x 860 the bubble would end at 860 + 16 + 200 = 1076, so it is pulled back to 900
    // - 4 - 200 = 696. At y 690 it would end at 750, so it goes above, to 690 - 10 - 40 = 640.
    const juce::Point<int> editor { 900, 716 }, bubble { 200, 40 };
    const struct { juce::Point<int> pointer, expected; const char* why; } cases[] = {
        { { 100, 100 }, { 116, 120 }, "right of and below the pointer" },
        { { 860, 150 }, { 696, 170 }, "left of it near the right edge, 4 px clear" },
        { { 100, 690 }, { 116, 640 }, "above it near the bottom, 10 px clear" },
        { { 860, 690 }, { 696, 640 }, "both" },
        { { 0, 20 }, { 16, 40 }, "top left corner" },
        { { 10, 10 }, { 26, 30 }, "never closer than 4 px" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (dune::refresh::bubblePosition (c.pointer, bubble, editor), c.expected) << c.why;

    // A bubble wider than the editor still starts 4 px in.
    EXPECT_EQ (dune::refresh::bubblePosition ({ 10, 10 }, { 1000, 40 }, editor).x, 4);
}
