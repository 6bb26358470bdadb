// The audio trigger: hits in the key (Dune's own input, or the sidechain) fire one duck each,
// from the hit's own sample, as a MIDI note-on does.

#include "engine/DuckEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using dune::DuckEngine;
using dune::ParamSnapshot;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

using Signal = std::vector<float>;

Signal silence (double seconds)
{
    return Signal ((size_t) (seconds * rate), 0.0f);
}

Signal withClicks (Signal s, std::initializer_list<int> positions, float level = 1.0f)
{
    for (const int p : positions)
        s[(size_t) p] = level;
    return s;
}

/** A sine from `from` on; with fadeSeconds it swells in slowly, which is no hit. */
Signal plusSine (Signal s, double hz, float amplitude, int from = 0, double fadeSeconds = 0.0)
{
    for (size_t i = (size_t) from; i < s.size(); ++i)
    {
        const double t = (double) (i - (size_t) from) / rate;
        const double fade = fadeSeconds > 0.0 ? std::min (1.0, t / fadeSeconds) : 1.0;
        s[i] += (float) (fade * amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz * t));
    }
    return s;
}

/** A kick: a sine sweeping from 120 Hz down to 50 Hz, decaying over 80 ms, peaking at `peak`. */
Signal plusKick (Signal s, int at, float peak)
{
    double phase = 0.0;
    for (size_t i = (size_t) at; i < std::min (s.size(), (size_t) at + (size_t) (0.4 * rate)); ++i)
    {
        const double t = (double) (i - (size_t) at) / rate;
        phase += 2.0 * juce::MathConstants<double>::pi * (50.0 + 70.0 * std::exp (-t / 0.03)) / rate;
        s[i] += (float) (peak * std::exp (-t / 0.08) * std::sin (phase));
    }
    return s;
}

ParamSnapshot audioTrigger (int key = dune::TriggerKey::automatic)
{
    ParamSnapshot p;
    p.amount = 1.0f;
    p.lengthBeats = 0.25f; // 1/16 at 120 bpm: 125 ms, so that ducks 200 ms apart stand alone
    p.audioTrigger = true;
    p.triggerKey = key;
    return p;
}

struct Ducks
{
    int count = 0;             // how many fired (ducks that retrigger a running one included)
    std::vector<float> gains;
    DuckEngine::KeySource source = DuckEngine::KeySource::none;
};

/** Runs the engine over `input` (mono) with an optional sidechain, in 512-sample blocks. */
Ducks run (const ParamSnapshot& p, const Signal& input, const Signal* sidechain = nullptr)
{
    DuckEngine engine;
    engine.setParameters (p);
    engine.prepare (rate, blockSize, 1);

    Ducks ducks;

    for (size_t start = 0; start < input.size(); start += blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, input.size() - start);
        juce::AudioBuffer<float> block (1, n);
        block.copyFrom (0, 0, input.data() + start, n);

        engine.setParameters (p);
        engine.setTransport ({ 120.0, 0.0, false });

        const float* key = sidechain != nullptr ? sidechain->data() + start : nullptr;
        engine.setSidechainInput (&key, sidechain != nullptr ? 1 : 0, 0);
        engine.process (block);

        const auto& gains = engine.getDuckGains();
        ducks.gains.insert (ducks.gains.end(), gains.begin(), gains.begin() + n);
    }

    ducks.count = engine.getEngineSnapshot().cycleIndex;
    ducks.source = engine.getKeySource();
    return ducks;
}

/** The gains of one duck fired by a MIDI note-on on the first sample of a block, after idling:
    what a duck that starts on a given sample must look like from there. */
std::vector<float> oneShot (ParamSnapshot p, int length)
{
    p.audioTrigger = false;
    p.triggerMode = dune::TriggerMode::midi;
    DuckEngine engine;
    engine.setParameters (p);
    engine.prepare (rate, blockSize, 1);

    std::vector<float> gains;
    juce::MidiBuffer note;
    note.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

    for (int done = -2048; done < length; done += blockSize)
    {
        juce::AudioBuffer<float> block (1, blockSize);
        block.clear();
        engine.setTransport ({ 120.0, 0.0, false });
        engine.setMidiInput (done == 0 ? &note : nullptr, 0);
        engine.process (block);

        if (done >= 0)
            gains.insert (gains.end(), engine.getDuckGains().begin(), engine.getDuckGains().begin() + blockSize);
    }

    gains.resize ((size_t) length);
    return gains;
}

/** The first offset in 0 … tolerance at which the run's gains from `start` on are the one-shot's;
    −1 when none is. */
int duckStartOffset (const std::vector<float>& gains, const std::vector<float>& shot, int start, int tolerance)
{
    for (int d = 0; d <= tolerance; ++d)
    {
        bool same = (size_t) (start + d) + shot.size() <= gains.size();

        for (size_t j = 0; same && j < shot.size(); ++j)
            same = std::abs (gains[(size_t) (start + d) + j] - shot[j]) < 1.0e-6f;

        if (same)
            return d;
    }

    return -1;
}

struct KeyCase
{
    const char* what;
    std::function<ParamSnapshot()> params;
    std::function<Signal()> input, sidechain;   // no sidechain function: the host does not feed it
    std::vector<int> starts;
    int tolerance;                              // samples after the expected start
    int count;
    DuckEngine::KeySource source;
};

const int kickAt[] = { 24000, 48000, 72000 };

const KeyCase keyCases[] = {
    { "one click", [] { return audioTrigger(); }, [] { return withClicks (silence (0.5), { 1000 }); }, {},
      { 1000 }, 0, 1, DuckEngine::KeySource::input },
    { "two clicks closer than the hold-off: one duck", [] { return audioTrigger(); },
      [] { return withClicks (silence (0.5), { 1000, 1000 + 1440 }); }, {}, { 1000 }, 0, 1, DuckEngine::KeySource::input },
    { "two clicks further apart than the hold-off: two", [] { auto p = audioTrigger(); p.holdOffMs = 20.0f; return p; },
      [] { return withClicks (silence (0.5), { 1000, 1000 + 2400 }); }, {}, { 1000 }, 0, 2, DuckEngine::KeySource::input },
    { "kicks at -6 dBFS over a bass held at -18 dBFS: one duck per kick, none from the bass",
      [] { return audioTrigger(); },
      [] { return plusKick (plusKick (plusKick (plusSine (silence (2.0), 55.0, 0.126f, 0, 0.3), kickAt[0], 0.5f), kickAt[1], 0.5f),
                            kickAt[2], 0.5f); },
      {}, { kickAt[0], kickAt[1], kickAt[2] }, 96, 3, DuckEngine::KeySource::input },
    { "a held 30 Hz tone, faded in: none", [] { return audioTrigger(); },
      [] { return plusSine (silence (2.0), 30.0, 0.3f, 0, 0.3); }, {}, {}, 0, 0, DuckEngine::KeySource::input },
    { "kicks 4 dB over a dense chord: one duck per kick", [] { auto p = audioTrigger(); p.thresholdDb = -12.0f; return p; },
      [] { return plusKick (plusKick (plusSine (plusSine (plusSine (silence (1.5), 220.0, 0.15f, 0, 0.3), 277.0, 0.12f, 0, 0.3),
                                                330.0, 0.12f, 0, 0.3), kickAt[0], 0.5f), kickAt[1], 0.5f); },
      {}, { kickAt[0], kickAt[1] }, 480, 2, DuckEngine::KeySource::input },   // found within 10 ms: the kick must first rise 4 dB over the chord
    { "a tone just below the threshold: none", [] { return audioTrigger(); },
      [] { return plusSine (silence (0.5), 440.0, 0.0596f); }, {}, {}, 0, 0, DuckEngine::KeySource::input },
    { "a sustained tone is one hit", [] { return audioTrigger(); },
      [] { return plusSine (silence (1.5), 220.0, 0.5f, 2000); }, {}, { 2000 }, 8, 1, DuckEngine::KeySource::input },
    { "a key on the sidechain while the input is loud: the sidechain decides", [] { return audioTrigger(); },
      [] { return plusSine (silence (0.5), 110.0, 0.9f); }, [] { return withClicks (silence (0.5), { 5000 }, 0.5f); },
      { 5000 }, 0, 1, DuckEngine::KeySource::sidechain },
    { "the sidechain not fed, Key Auto: the input decides", [] { return audioTrigger(); },
      [] { return withClicks (silence (0.5), { 5000 }, 0.5f); }, {}, { 5000 }, 0, 1, DuckEngine::KeySource::input },
    { "Key Input with the sidechain fed: the input decides", [] { return audioTrigger (dune::TriggerKey::input); },
      [] { return withClicks (silence (0.5), { 7000 }); }, [] { return withClicks (silence (0.5), { 3000 }); },
      { 7000 }, 0, 1, DuckEngine::KeySource::input },
    { "Key Sidechain, not fed: nothing fires", [] { return audioTrigger (dune::TriggerKey::sidechain); },
      [] { return withClicks (silence (0.5), { 7000 }); }, {}, {}, 0, 0, DuckEngine::KeySource::missingSidechain },
    { "a non-finite key is silence", [] { return audioTrigger (dune::TriggerKey::sidechain); },
      [] { return silence (0.5); },
      [] { auto s = withClicks (silence (0.5), { 9000 }); s[100] = std::numeric_limits<float>::quiet_NaN();
           s[200] = std::numeric_limits<float>::infinity(); return s; },
      { 9000 }, 0, 1, DuckEngine::KeySource::sidechain },
};

void PrintTo (const KeyCase& c, std::ostream* out)
{
    *out << c.what;
}

class KeySignals : public ::testing::TestWithParam<KeyCase> {};

TEST_P (KeySignals, ducksStartWhereTheKeyHits)
{
    const auto& c = GetParam();
    const auto input = c.input();
    const auto sidechain = c.sidechain ? c.sidechain() : Signal {};
    const auto ducks = run (c.params(), input, c.sidechain ? &sidechain : nullptr);

    EXPECT_EQ (ducks.count, c.count) << c.what;
    EXPECT_EQ (ducks.source, c.source) << c.what;

    // Each expected duck: from its sample on (within the tolerance), the gains are those of a
    // duck a note-on fires there. Two thousand samples reach past the duck's deepest point.
    const auto shot = oneShot (c.params(), 2000);
    for (size_t k = 0; k < c.starts.size(); ++k)
        EXPECT_GE (duckStartOffset (ducks.gains, shot, c.starts[k], c.tolerance), 0) << c.what << ", duck " << k;
}

INSTANTIATE_TEST_SUITE_P (Table, KeySignals, ::testing::ValuesIn (keyCases),
                          [] (const auto& info) { return "case" + std::to_string (info.index); });

TEST (AudioTrigger, aHitsVelocityFollowsHowFarItsPeakRisesAboveTheThreshold)
{
    // With Velocity at 100 %, a hit 24 dB over the threshold ducks fully, 12 dB over halfway.
    for (const auto [level, depth] : { std::pair { 0.5f, 1.0f }, { 0.125f, 0.5f } })
    {
        auto p = audioTrigger();
        p.thresholdDb = -30.0f;
        p.velocity = 1.0f;
        const auto ducks = run (p, withClicks (silence (0.3), { 2000 }, level * 1.0023f)); // −6.0 / −18.0 dBFS

        float deepest = 1.0f;
        for (const auto g : ducks.gains)
            deepest = std::min (deepest, g);
        EXPECT_NEAR (1.0f - deepest, depth, 0.01f) << level;
    }
}

TEST (AudioTrigger, offRendersTheHostSyncDuckAndIgnoresTheKey)
{
    ParamSnapshot plain;
    auto withKeyParameters = plain;
    withKeyParameters.thresholdDb = -60.0f;
    withKeyParameters.triggerKey = dune::TriggerKey::sidechain;

    const auto input = withClicks (silence (0.3), { 1000, 5000 });
    const auto a = run (plain, input);
    const auto b = run (withKeyParameters, input, &input);
    EXPECT_EQ (a.gains, b.gains);
    EXPECT_EQ (b.source, DuckEngine::KeySource::none);
}
} // namespace
