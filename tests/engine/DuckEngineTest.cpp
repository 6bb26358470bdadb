/*
 * Runs the duck engine through a harness at 48 kHz and checks the gain it applies to each sample.
 * A test sets parameters and a transport, lets the engine run for a while, then compares the
 * returned gains with a formula, with a second engine, or with the sample where the minimum should
 * fall. The host-sync cases tie the dip to the song position, the MIDI cases tie it to a note's
 * sample, and the last group bounds the step between neighbouring samples when something changes.
 * Most tests share one harness across several calls, so phase, tempo position and fades carry over
 * and the order of the calls matters.
 */
#include "EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using dune::ParamSnapshot;

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr int beat = 24000; // samples per quarter note at 120 bpm and 48 kHz

// The other fields keep their defaults. Amount 1 takes the deepest point down to gain 0, so
// half-gain crossings and minima stand out clearly.
ParamSnapshot withAmount (float amount)
{
    ParamSnapshot p;
    p.amount = amount;
    return p;
}

// The notes share channel 1 and key 60, and positions count from the start of the buffer. Repeated
// positions stay separate events, and velocity 0 yields a message that MIDI treats as a note-off.
juce::MidiBuffer notesAt (std::initializer_list<int> positions, juce::uint8 velocity = 100)
{
    juce::MidiBuffer midi;
    for (const int position : positions)
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, velocity), position);
    return midi;
}

TEST (DuckEngine, defaultsDipOncePerQuarterNoteToHalfGainAtTheEndOfTheRise)
{
    EngineHarness h;
    const auto gains = h.run (4 * beat);

    // Rise = (0.006 + 0.0294) of a 0.5 s cycle ≈ 17.7 ms = 849.6 samples.
    for (int cycle = 1; cycle < 4; ++cycle)
    {
        // Each window is one whole cycle, so it holds a single dip. The minimum lands on a whole
        // sample while the expected place is 849.6, hence the tolerance of 1.5.
        const auto deepest = indexOfMinimum (gains, (size_t) (cycle * beat), (size_t) ((cycle + 1) * beat));
        EXPECT_NEAR ((double) deepest - cycle * beat, 849.6, 1.5) << "cycle " << cycle;
        EXPECT_NEAR (gains[deepest], 0.5f, 1.0e-3f) << "−6 dB at Amount 0.5";
        EXPECT_NEAR (gains[(size_t) (cycle * beat)], 1.0f, 1.0e-6f) << "no reduction on the grid point";
    }

    // The per-sample gain buffer holds the mix-applied gain of the last block.
    EngineHarness check;
    // This stops at sample 24512, so the next 512 samples take in the dip near 24850. The gains
    // change throughout that block, and a buffer left over from an earlier block would not match
    // it.
    check.run (beat + 512 * 1);
    const auto block = check.block (512);
    const auto& buffered = check.engine.getDuckGains();
    for (size_t i = 0; i < block.size(); ++i)
        ASSERT_FLOAT_EQ (buffered[i], block[i]);
}

struct PhaseCase
{
    double ppq;
    float lengthBeats;
    double expectedPhase;
    int expectedCycleIndex;
};

class PhaseFromHostPosition : public ::testing::TestWithParam<PhaseCase> {};

// The position divided by the length gives cycles: 3.3 beats at length 2 is 1.65, so index 1 and
// phase 0.65. At -0.25 beats the phase wraps up to 0.75 while the index stays at 0, and a position
// that is not finite counts as 0.
TEST_P (PhaseFromHostPosition, followsThePpqPositionWhilePlaying)
{
    const auto c = GetParam();
    ParamSnapshot p;
    p.lengthBeats = c.lengthBeats;
    EngineHarness h (p);
    h.transport.ppqPosition = c.ppq;
    // One sample is the shortest block that makes the engine take in the position. The phase is
    // read after that sample, which is why the expectation adds one increment.
    h.block (1);

    const double increment = 2.0 / 48000.0 / c.lengthBeats; // cycles per sample at 120 bpm
    EXPECT_NEAR (h.engine.getPhase(), c.expectedPhase + increment, 1.0e-9);
    EXPECT_EQ (h.engine.getEngineSnapshot().cycleIndex, c.expectedCycleIndex);
    EXPECT_TRUE (h.engine.getEngineSnapshot().transportPlaying);
}

INSTANTIATE_TEST_SUITE_P (Table, PhaseFromHostPosition, ::testing::Values (
    PhaseCase { 10.25, 1.0f, 0.25, 10 },
    PhaseCase { 3.3, 2.0f, 0.65, 1 },
    PhaseCase { 0.3, 0.125f, 0.4, 2 },
    PhaseCase { -0.25, 1.0f, 0.75, 0 }, // before the song start: phase wraps, the index never goes negative
    PhaseCase { (double) nan, 1.0f, 0.0, 0 },
    PhaseCase { (double) inf, 1.0f, 0.0, 0 }));

struct ShiftCase
{
    float groove, offsetMs;
};

class GrooveAndOffset : public ::testing::TestWithParam<ShiftCase> {};

TEST_P (GrooveAndOffset, moveEveryDipByAQuarterOfGroovePlusTheOffset)
{
    const auto c = GetParam();
    EngineHarness reference;
    const auto plain = reference.run (3 * beat);

    ParamSnapshot p;
    p.groove = c.groove;
    p.offsetMs = c.offsetMs;
    EngineHarness h (p);
    const auto shifted = h.run (3 * beat);

    const auto plainDip = (double) indexOfMinimum (plain, beat, 2 * beat);
    // The shifts in the table run from -2400 samples (-50 ms) to +3000 (groove 0.5, an eighth of a
    // beat). The plain dip near 24850 therefore stays between 12000 and 36000, and its neighbours
    // stay outside. A window starting on the beat would lose the dips that move early.
    const auto shiftedDip = (double) indexOfMinimum (shifted, beat / 2, beat / 2 + beat);
    const double expectedShift = c.groove / 4.0 * beat + c.offsetMs * 48.0;
    EXPECT_NEAR (shiftedDip - plainDip, expectedShift, 2.0);
}

INSTANTIATE_TEST_SUITE_P (Table, GrooveAndOffset, ::testing::Values (
    ShiftCase { 0.2f, 0.0f }, ShiftCase { -0.2f, 0.0f }, ShiftCase { 0.5f, 0.0f },
    ShiftCase { 0.0f, 10.0f }, ShiftCase { 0.0f, -50.0f }, ShiftCase { -0.1f, 25.0f }));

// Feel stretches the Length (triplets: 2/3, dotted: 3/2) and keeps the grid anchored at the
// song's start, so the period measured between dips follows Length × Feel at the host's tempo,
// also across a tempo change.
struct FeelCase
{
    const char* what;
    float lengthBeats;
    // Used as an index into kFeelFactors, so it must stay within 0 to 2.
    int feel;               // 0 Straight, 1 Triplet, 2 Dotted
    double bpm, laterBpm;   // the tempo changes half-way through when laterBpm differs
};

class FeelTiming : public ::testing::TestWithParam<FeelCase> {};

TEST_P (FeelTiming, dipsRepeatEveryLengthTimesFeelFromTheSongStart)
{
    const auto c = GetParam();
    ParamSnapshot p = withAmount (1.0f);
    p.lengthBeats = c.lengthBeats;
    p.feelFactor = dune::kFeelFactors[(size_t) c.feel];
    EngineHarness h (p);
    h.transport.bpm = c.bpm;
    h.transport.ppqPosition = 0.37; // anywhere: the grid is the song's, not the block's

    const double cycleBeats = (double) c.lengthBeats * dune::kFeelFactors[(size_t) c.feel];
    // Eight cycles at the slower of the two tempos, used for both. For 1/8 dotted at 90 bpm a
    // cycle is 24000 samples, giving 196096 in all; at 141 bpm more cycles fit into the same span,
    // so both passes collect enough dips.
    const int samplesPerTempo = 8 * (int) (cycleBeats * 48000.0 * 60.0 / std::min (c.bpm, c.laterBpm)) + 4096;

    // Each dip, as the host position it fell on, per tempo.
    for (const double bpm : { c.bpm, c.laterBpm })
    {
        h.transport.bpm = bpm;
        std::vector<float> gains;
        std::vector<double> ppqAt;

        for (int done = 0; done < samplesPerTempo; done += 500)
        {
            // Has to be read before the block runs, since the harness moves the position on. The
            // position is not reset between the two tempos either, so the second pass is a tempo
            // change in running playback.
            const double blockStart = h.transport.ppqPosition;
            const auto part = h.block (500);
            for (size_t i = 0; i < part.size(); ++i)
            {
                gains.push_back (part[i]);
                ppqAt.push_back (blockStart + (double) i * bpm / 60.0 / 48000.0);
            }
        }

        // Where each dip falls through half gain on its way down.
        std::vector<size_t> bottoms;
        // Despite its name, the list holds the first sample below half gain, not the lowest one. A
        // steep crossing can be placed to within a sample, whereas a minimum may be flat.
        for (size_t i = 1; i < gains.size(); ++i)
            if (gains[i - 1] >= 0.5f && gains[i] < 0.5f)
                bottoms.push_back (i);

        // The first dip after the start or the tempo change may be cut by the start's crossfade.
        ASSERT_GE (bottoms.size(), 6u) << c.what << " at " << bpm;
        // For 1/8 triplet at 120 bpm the cycle is a third of a beat, which makes 8000 samples.
        const double period = cycleBeats * 48000.0 * 60.0 / bpm;
        const double offsetInCycle = std::fmod (ppqAt[bottoms[1]], cycleBeats);

        // Starting at 2 makes the first distance run from dip 1 to dip 2, so dip 0, which may be
        // cut short, takes no part.
        for (size_t k = 2; k < bottoms.size(); ++k)
        {
            EXPECT_NEAR ((double) (bottoms[k] - bottoms[k - 1]), period, 1.5) << c.what << " at " << bpm << ", dip " << k;
            EXPECT_NEAR (std::fmod (ppqAt[bottoms[k]], cycleBeats), offsetInCycle, 2.0 * bpm / 60.0 / 48000.0)
                << c.what << " at " << bpm << ": every dip sits at the same place of the song's grid";
        }

        // A dip that came ahead of its grid point would leave a remainder close to a whole cycle
        // and fail here.
        EXPECT_LT (offsetInCycle, 0.1 * cycleBeats) << c.what << ": the dip follows its grid point";
    }
}

INSTANTIATE_TEST_SUITE_P (Table, FeelTiming, ::testing::Values (
    FeelCase { "1/4 straight", 1.0f, 0, 120.0, 120.0 },
    FeelCase { "1/8 triplet", 0.5f, 1, 120.0, 120.0 },
    FeelCase { "1/4 dotted at 97 bpm", 1.0f, 2, 97.0, 97.0 },
    FeelCase { "1/16 triplet at 133.7 bpm", 0.25f, 1, 133.7, 133.7 },
    FeelCase { "1/32 triplet at 174 bpm", 0.125f, 1, 174.0, 174.0 },
    FeelCase { "1/2 dotted at 128 bpm", 2.0f, 2, 128.0, 128.0 },
    FeelCase { "1/8 dotted, 90 then 141 bpm", 0.5f, 2, 90.0, 141.0 },
    FeelCase { "1/4 triplet, 150 then 111.1 bpm", 1.0f, 1, 150.0, 111.1 }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

TEST (DuckEngine, aDottedQuarterMeetsTheBeatEveryThreeBeats)
{
    ParamSnapshot p = withAmount (1.0f);
    p.feelFactor = dune::kFeelFactors[2];
    EngineHarness h (p);
    // Seven beats leave room for the search window after the last grid point, which ends at 6.25
    // beats.
    const auto gains = h.run (7 * beat);

    // Grid points at 1.5, 3, 4.5 and 6 beats: no reduction exactly there, the dip just after.
    for (const double beats : { 1.5, 3.0, 4.5, 6.0 })
    {
        const auto grid = (size_t) (beats * beat);
        EXPECT_NEAR (gains[grid], 1.0f, 1.0e-3f) << beats;
        EXPECT_LT (gains[indexOfMinimum (gains, grid, grid + beat / 4)], 0.05f) << beats;
    }

}

// An inverted duck is the normal shape read backwards from holdEnd and turned over. At phase 0 it
// reads the shape at holdEnd, which is full, so the gain is 1. After the hold it reads from
// riseLength down to 0, which closes the gain, and from there it runs back from the end of the
// shape, which opens it again.
TEST (DuckEngine, invertOpensOnTheBeatHoldsThenClosesAndSwellsBack)
{
    ParamSnapshot p = withAmount (1.0f);
    p.invert = true;
    p.hold = 0.2f; // hold 0.09 of the cycle
    EngineHarness h (p);
    const auto gains = h.run (3 * beat);
    const auto& shape = h.engine.getShape();

    // Reads the third cycle, well clear of the start. The phase has to stay below 1, or the index
    // runs past the three beats rendered; the loop below therefore ends before 0.99, as it also
    // looks 0.01 ahead.
    const auto at = [&] (double phase) { return gains[(size_t) (2 * beat + phase * beat)]; };
    const double holdLength = shape.holdEnd() - shape.riseLength();

    EXPECT_NEAR (at (0.0), 1.0f, 1.0e-3f) << "fully open on the grid point";
    EXPECT_NEAR (at (holdLength * 0.5), 1.0f, 1.0e-3f) << "open for the hold";
    EXPECT_NEAR (at (shape.holdEnd()), 0.0f, 1.0e-3f) << "closed after hold + rise";

    for (double phase = shape.holdEnd() + 0.01; phase < 0.99; phase += 0.01)
        ASSERT_LE (at (phase), at (phase + 0.01) + 1.0e-6f) << "swells back towards the next beat at " << phase;
    EXPECT_GT (at (0.99), 0.95f);
}

struct SteadyCase
{
    float groove, offsetMs;
    bool invert;
    int blockSize;
};

class SteadyHostSync : public ::testing::TestWithParam<SteadyCase> {};

// With nothing moving, every sample's gain is the shape at that sample's host position, however the
// blocks cut the cycles; checked here against the formula, sample by sample, across many cycle ends.
TEST_P (SteadyHostSync, everySampleIsTheShapeAtItsHostPosition)
{
    const auto c = GetParam();
    ParamSnapshot p = withAmount (0.8f);
    p.lengthBeats = 0.25f; // a cycle every 6000 samples
    p.groove = c.groove;
    p.offsetMs = c.offsetMs;
    p.invert = c.invert;
    EngineHarness h (p);
    h.transport.ppqPosition = 7.1;
    // Neither 512 nor 97 divides the 6000-sample cycle, so the cycle ends fall at changing places
    // within the blocks.
    const auto gains = h.run (10 * 6000, c.blockSize);
    const auto& shape = h.engine.getShape();

    const double cyclesPerSample = 2.0 / 48000.0 / p.lengthBeats;
    const double offsetCycles = (double) (float) (c.offsetMs * 0.001 * 2.0 / p.lengthBeats);
    // For groove 0.3 and -12 ms this is 0.075 - 0.096 = -0.021 cycles, about 126 samples early.
    const double shift = offsetCycles + (double) (c.groove / 4.0f);
    const auto expected = [&] (size_t n)
    {
        const double position = std::fmod (7.1 / p.lengthBeats, 1.0) + (double) n * cyclesPerSample;
        if (c.invert)
            return 1.0f - p.amount * (1.0f - shape.lookup ((float) std::fmod (shape.holdEnd() + shift - position + 8.0, 1.0)));
        return 1.0f - p.amount * shape.lookup ((float) std::fmod (position - shift + 8.0, 1.0));
    };

    for (size_t n = 2048; n < gains.size(); ++n) // after the start-up cross-fade
        ASSERT_NEAR (gains[n], expected (n), 2.0e-5f) << "sample " << n;
}

INSTANTIATE_TEST_SUITE_P (Table, SteadyHostSync, ::testing::Values (
    SteadyCase { 0.0f, 0.0f, false, 512 }, SteadyCase { 0.3f, -12.0f, false, 300 },
    SteadyCase { 0.0f, 0.0f, true, 512 }, SteadyCase { -0.2f, 20.0f, true, 97 }));

TEST (DuckEngine, minimumAttackKeepsVeryShortCyclesFromClicking)
{
    ParamSnapshot p;
    p.lengthBeats = 0.125f;
    p.attack = 0.0f;
    EngineHarness h (p);
    h.transport.bpm = 999.0;
    // The rise depends on the tempo, so the shape is read only after a block has run with the new
    // transport.
    h.block (64);
    // 3.5 ms of a 7.5 ms cycle is 0.466, capped at 0.4 of the cycle.
    EXPECT_FLOAT_EQ (h.engine.getShape().riseLength(), 0.4f);
}

TEST (DuckEngine, stoppedTransportKeepsPumpingAtTheLastTempo)
{
    EngineHarness h;
    h.transport.playing = false;
    // The extra 100 samples carry the engine past the end of the fourth cycle, which is why the
    // index below is 4 and not 3.
    const auto gains = h.run (4 * beat + 100);

    int dips = 0;
    for (int cycle = 0; cycle < 4; ++cycle)
        if (gains[indexOfMinimum (gains, (size_t) (cycle * beat), (size_t) ((cycle + 1) * beat))] < 0.51f)
            ++dips;

    EXPECT_EQ (dips, 4);
    const auto snapshot = h.engine.getEngineSnapshot();
    EXPECT_FALSE (snapshot.transportPlaying);
    EXPECT_EQ (snapshot.cycleIndex, 4);
}

struct TempoCase
{
    double hostBpm;
    double effectiveBpm;
};

class TempoFallback : public ::testing::TestWithParam<TempoCase> {};

TEST_P (TempoFallback, unusableTemposRunAt120AndFastOnesAreCapped)
{
    const auto c = GetParam();
    EngineHarness h;
    // With the transport stopped the phase runs freely from 0, so it measures the tempo in use.
    // 480 samples are 10 ms: 0.02 of a cycle at 120 bpm, 0.015 at 90, and 0.1665 at the cap of
    // 999.
    h.transport = { c.hostBpm, 0.0, false };
    h.block (480);
    EXPECT_NEAR (h.engine.getPhase(), 480.0 * c.effectiveBpm / 60.0 / 48000.0, 1.0e-9);
}

INSTANTIATE_TEST_SUITE_P (Table, TempoFallback, ::testing::Values (
    TempoCase { 90.0, 90.0 }, TempoCase { (double) nan, 120.0 }, TempoCase { (double) inf, 120.0 },
    TempoCase { 0.0, 120.0 }, TempoCase { 1.0, 120.0 }, TempoCase { -60.0, 120.0 }, TempoCase { 5000.0, 999.0 }));

TEST (DuckEngine, nonFiniteParametersGiveAFiniteGain)
{
    ParamSnapshot p;
    p.amount = nan;
    p.attack = inf;
    p.hold = -inf;
    p.curve = nan;
    p.groove = nan;
    p.mix = inf;
    p.outputDb = nan;
    p.focus = nan;
    p.focusFreq = -inf;
    p.offsetMs = nan;
    p.lengthBeats = nan;
    EngineHarness h (p);
    // Only finiteness is checked, so the values used in place of the bad ones may change without
    // breaking this test.
    for (const float g : h.run (4096))
        ASSERT_TRUE (std::isfinite (g));
}

TEST (DuckEngine, emptyBlocksChangeNothing)
{
    EngineHarness h;
    h.run (1000);
    const double phase = h.engine.getPhase();
    const auto before = h.engine.getEngineSnapshot();

    juce::AudioBuffer<float> noSamples (1, 0), noChannels (0, 64);
    // The position is far from where the engine stands: taking it over would move the phase from
    // about 0.04 to 0.3. An engine that read the transport before noticing the empty block would
    // fail.
    h.engine.setTransport ({ 120.0, 57.3, true });
    h.engine.process (noSamples);
    h.engine.process (noChannels);

    EXPECT_EQ (h.engine.getPhase(), phase);
    EXPECT_EQ (h.engine.getEngineSnapshot().cyclePhase, before.cyclePhase);
    EXPECT_EQ (h.engine.getEngineSnapshot().cycleIndex, before.cycleIndex);
}

// ---------------------------------------------------------------------------------------------
// MIDI one-shot

struct MidiHarness : EngineHarness
{
    MidiHarness() : EngineHarness (midiParams()) {}

    // Static because the constructor calls it to build the argument for the base class, before the
    // object itself exists. The tests that need a variation of these parameters start from it too.
    static ParamSnapshot midiParams()
    {
        ParamSnapshot p = withAmount (1.0f);
        p.triggerMode = dune::TriggerMode::midi;
        return p;
    }
};

/** The gains of a one-shot that starts on the first sample of a block, for comparison. */
std::vector<float> oneShotFromSampleZero (int numSamples)
{
    MidiHarness h;
    // Idling for 1024 samples outlasts the 240-sample crossfade, so the note starts from a settled
    // gain of 1. Tests that compare with this reference exactly must idle their own engine first
    // as well.
    h.run (1024);
    const auto midi = notesAt ({ 0 });
    return h.block (numSamples, &midi);
}

TEST (DuckEngineMidi, aNoteOnStartsTheDipOnItsExactSample)
{
    const auto reference = oneShotFromSampleZero (512);
    EXPECT_LT (reference.back(), 0.9f) << "the one-shot dips";

    // The second sample, one in the middle and the last of the block. For 511 a single sample is
    // left to compare, the first of the one-shot.
    for (const int notePosition : { 1, 100, 511 })
    {
        MidiHarness h;
        h.run (1024); // settle into idle MIDI mode
        const auto midi = notesAt ({ notePosition });
        const auto gains = h.block (512, &midi);

        for (int i = 0; i < notePosition; ++i)
            ASSERT_EQ (gains[(size_t) i], 1.0f) << "note at " << notePosition << ", sample " << i;
        for (int i = notePosition; i < 512; ++i)
            ASSERT_EQ (gains[(size_t) i], reference[(size_t) (i - notePosition)]) << "note at " << notePosition << ", sample " << i;
    }
}

// Velocity: a note's depth is Amount × (1 − Velocity × (1 − velocity / 127)), set at once for
// that note's duck.
struct VelocityCase
{
    int noteVelocity;
    float velocitySpan;
};

class VelocityDepth : public ::testing::TestWithParam<VelocityCase> {};

TEST_P (VelocityDepth, theDipReachesAmountScaledByTheNotesVelocity)
{
    const auto c = GetParam();
    MidiHarness h;
    h.params.amount = 0.8f;
    h.params.velocity = c.velocitySpan;
    // 4096 samples are about 85 ms, well beyond the 20 ms glide of Amount; a note sent earlier
    // would be measured against a depth still on its way.
    h.run (4096); // Amount settles, the duck idles

    const auto midi = notesAt ({ 100 }, (juce::uint8) c.noteVelocity);
    auto gains = h.block (512, &midi);
    // The deepest point comes about 850 samples after the note, beyond the end of the 512-sample
    // block, so the run goes on for another beat.
    const auto rest = h.run (beat);
    gains.insert (gains.end(), rest.begin(), rest.end());

    // For velocity 64 with the full span this is 0.8 × 64 / 127, about 0.403. For velocity 32 with
    // a span of 0.25 it is 0.8 × 0.813, about 0.65.
    const double expectedDepth = 0.8 * (1.0 - c.velocitySpan * (1.0 - c.noteVelocity / 127.0));
    EXPECT_NEAR (1.0 - gains[indexOfMinimum (gains, 0, gains.size())], expectedDepth, 2.0e-3)
        << "velocity " << c.noteVelocity << ", Velocity " << c.velocitySpan;
}

INSTANTIATE_TEST_SUITE_P (Table, VelocityDepth, ::testing::Values (
    VelocityCase { 127, 1.0f }, VelocityCase { 64, 1.0f }, VelocityCase { 1, 1.0f },
    VelocityCase { 64, 0.5f }, VelocityCase { 32, 0.25f },
    VelocityCase { 1, 0.0f }, VelocityCase { 100, 0.0f }));   // at 0 every note ducks by Amount

TEST (DuckEngineMidi, eachNoteDucksByItsOwnVelocityWithoutBlurringIntoTheNext)
{
    MidiHarness h;
    h.params.velocity = 1.0f;
    h.run (4096);

    // A loud note, then a soft one half a cycle later, then a loud one again.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 32), beat / 2);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), beat);
    const auto gains = h.block (2 * beat, &midi);

    EXPECT_NEAR (gains[indexOfMinimum (gains, 0, beat / 2)], 0.0f, 2.0e-3f);
    // The window opens 400 samples after the soft note, once the 240-sample crossfade from the
    // loud duck is over, so that the remains of the loud duck are not taken for the soft one's
    // minimum of about 0.748.
    EXPECT_NEAR (gains[indexOfMinimum (gains, beat / 2 + 400, beat)], 1.0f - 32.0f / 127.0f, 2.0e-3f);
    EXPECT_NEAR (gains[indexOfMinimum (gains, beat, 2 * beat)], 0.0f, 2.0e-3f);
}

TEST (DuckEngineMidi, noteOnsOnOneSampleRetriggerOnceAndVelocityZeroIsIgnored)
{
    MidiHarness h;
    h.run (1024);
    const int before = h.engine.getEngineSnapshot().cycleIndex;

    // The cycle index goes up with each duck that fires, so three notes on one sample must raise
    // it by one and not by three.
    auto midi = notesAt ({ 100, 100, 100 });
    h.block (512, &midi);
    EXPECT_EQ (h.engine.getEngineSnapshot().cycleIndex, before + 1);

    MidiHarness silent;
    silent.run (1024);
    const auto noteOff = notesAt ({ 10 }, 0);
    juce::MidiBuffer other;
    other.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 20);
    other.addEvent (juce::MidiMessage::noteOff (1, 60), 30);
    // The cast gives both list entries the same pointer type; without it the type of the braced
    // list cannot be deduced.
    for (const juce::MidiBuffer* buffer : { &noteOff, static_cast<const juce::MidiBuffer*> (&other) })
        for (const float g : silent.block (512, buffer))
            ASSERT_EQ (g, 1.0f);
    EXPECT_TRUE (silent.engine.isMidiIdle());
}

TEST (DuckEngineMidi, runsOneCycleThenIdlesAtUnityGain)
{
    MidiHarness h;
    const auto midi = notesAt ({ 0 });
    h.block (512, &midi);
    EXPECT_FALSE (h.engine.isMidiIdle());

    // Together with the first block this makes 24512 samples, just over the 24000 of one cycle.
    h.run (beat); // one quarter-note cycle later
    EXPECT_TRUE (h.engine.isMidiIdle());
    for (const float g : h.block (512))
        ASSERT_EQ (g, 1.0f);
}

TEST (DuckEngineMidi, invertedIdleHoldsTheGateClosed)
{
    ParamSnapshot p = MidiHarness::midiParams();
    p.amount = 0.8f;
    p.invert = true;
    EngineHarness h (p);
    // Long enough for the fades at the start to finish. The idle gain is then 1 - 0.8 = 0.2,
    // because an inverted gate rests closed by the full Amount.
    h.run (2048);
    for (const float g : h.block (256))
        ASSERT_NEAR (g, 0.2f, 1.0e-6f);
}

TEST (DuckEngineMidi, onlyNotesInsideTheSubBlockCount)
{
    // A host block of 600 split at 256: the note at 300 belongs to the second sub-block (sample 44).
    MidiHarness h;
    h.run (1024);
    const auto midi = notesAt ({ 300, 700 });
    const auto first = h.block (256, &midi, 0);
    // The last argument says where the sub-block begins in the host block. Seen from 256, the note
    // at 700 sits at 444, past the 256 samples processed, so it must not fire here either.
    const auto second = h.block (256, &midi, 256);

    for (const float g : first)
        ASSERT_EQ (g, 1.0f);

    const auto reference = oneShotFromSampleZero (256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (second[(size_t) i], i < 44 ? 1.0f : reference[(size_t) (i - 44)]) << "sample " << i;
}

TEST (DuckEngineMidi, hostSyncIgnoresMidi)
{
    EngineHarness with, without;
    with.run (1000);
    without.run (1000);
    const auto midi = notesAt ({ 5, 50, 500 });
    EXPECT_EQ (with.block (512, &midi), without.block (512));
}

// ---------------------------------------------------------------------------------------------
// Click suppression: anything that would make the gain jump crossfades over 5 ms.

struct JumpCase
{
    const char* name;
    // Runs between two rendered stretches and changes the harness in place. Samples rendered
    // inside it have to be returned, or the joined gains would have a gap that looks like a jump.
    std::function<std::vector<float> (EngineHarness&)> change; // returns any samples it processed

    friend void PrintTo (const JumpCase& c, std::ostream* os) { *os << c.name; }
};

class ClickFreeChanges : public ::testing::TestWithParam<JumpCase> {};

TEST_P (ClickFreeChanges, boundTheLargestSampleToSampleGainStep)
{
    ParamSnapshot p = withAmount (1.0f);
    EngineHarness h (p);
    h.run (2 * beat + 425, 425); // stop in the middle of the rise, where the gain moves fastest

    auto joined = h.block (64);
    // The entries of a braced list are evaluated from left to right, so the change is made before
    // the run that follows it. Passing both as function arguments would not guarantee that order.
    for (const auto& part : { GetParam().change (h), h.run (2048, 256) })
        joined.insert (joined.end(), part.begin(), part.end());

    // Without the crossfade these changes step the gain by 0.3 … 1; a 240-sample smoothstep
    // keeps each step below 1.5 / 240 of the difference plus the shape's own slope.
    EXPECT_LT (largestStep (joined), 0.012f) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P (Table, ClickFreeChanges, ::testing::Values (
    JumpCase { "relocation one bar back, into the release", [] (EngineHarness& h) { h.transport.ppqPosition -= 4.5; return std::vector<float> {}; } },
    JumpCase { "small jump under 2 % of the cycle", [] (EngineHarness& h) { h.transport.ppqPosition += 0.015; return std::vector<float> {}; } },
    JumpCase { "transport starts at another position", [] (EngineHarness& h)
               {
                   h.transport.playing = false;
                   // A stopped block comes first, so that the engine sees the transport go from
                   // stopped to playing and not merely a new position.
                   auto stopped = h.block (64);
                   h.transport = { 120.0, 7.6, true };
                   return stopped;
               } },
    JumpCase { "switch to MIDI mode", [] (EngineHarness& h) { h.params.triggerMode = dune::TriggerMode::midi; return std::vector<float> {}; } },
    JumpCase { "switch back to Host Sync", [] (EngineHarness& h)
               {
                   h.params.triggerMode = dune::TriggerMode::midi;
                   auto idle = h.run (512);
                   h.params.triggerMode = dune::TriggerMode::hostSync;
                   return idle;
               } },
    JumpCase { "Invert on", [] (EngineHarness& h) { h.params.invert = true; return std::vector<float> {}; } },
    JumpCase { "Length change", [] (EngineHarness& h) { h.params.lengthBeats = 0.5f; return std::vector<float> {}; } },
    JumpCase { "Offset change", [] (EngineHarness& h) { h.params.offsetMs = 40.0f; return std::vector<float> {}; } },
    JumpCase { "Groove change", [] (EngineHarness& h) { h.params.groove = 0.5f; return std::vector<float> {}; } },
    JumpCase { "Attack change", [] (EngineHarness& h) { h.params.attack = 1.0f; return std::vector<float> {}; } }),
    [] (const auto& info) { return "case" + std::to_string (info.index); });

TEST (DuckEngine, amountChangesGlideOver20ms)
{
    EngineHarness h (withAmount (0.0f));
    h.transport.playing = false;
    // Stops at the deepest point of the third cycle, 850 samples in, where a change of Amount
    // moves the gain most. Without the glide the gain would fall from 1 to about 0 in a single
    // sample.
    h.run (2 * beat + 850, 850);
    h.params.amount = 1.0f;
    const auto gains = h.run (2048, 256);
    // The ramp alone moves by 1 / 960, about 0.001 per sample; the limit of about 0.0026 leaves
    // room for the slope of the shape.
    EXPECT_LT (largestStep (gains), 1.5f / 960.0f + 1.0e-3f) << "a 960-sample linear ramp";
    EXPECT_LT (gains.back(), 0.9f) << "and then the full depth applies";
}
} // namespace
