// The standalone app's transport as a plain class: the positions a DAW would report.
#include "Transport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using dune::standalone::Transport;

namespace
{
// Each instance is a playback setup for TransportBlocks: it fixes how many samples one advance()
// takes and how fast beats pass.
struct BlockCase
{
    int blockSize;
    double sampleRate;
    double bpm;
};

class TransportBlocks : public ::testing::TestWithParam<BlockCase> {};
} // namespace

// The expected position is worked out afresh from the block number at each step, never from the
// previous expectation. Rounding error that piles up inside the transport therefore shows as a
// growing difference.
TEST_P (TransportBlocks, PositionAtEveryBlockBoundaryIsWhatTheSamplesPlayedMake)
{
    const auto c = GetParam();
    Transport transport;
    transport.prepare (c.sampleRate);
    transport.setTempo (c.bpm);
    transport.play();

    // Twenty seconds of blocks: long enough for many bars and for any drift to show.
    const auto numBlocks = (int) (20.0 * c.sampleRate / c.blockSize);

    // Runs numBlocks + 1 times: the first pass checks position zero before anything has played,
    // the last checks the position after the final advance. With 512 samples at 44100 Hz,
    // numBlocks is 882000 / 512, cut to 1722.
    for (int n = 0; n <= numBlocks; ++n)
    {
        const auto samples = (juce::int64) n * c.blockSize;
        // Samples to seconds to beats: one block of 512 at 44100 Hz and 120 bpm is 0.01161 s, so
        // about 0.0232 beats.
        const auto expectedPpq = (double) samples / c.sampleRate * c.bpm / 60.0;
        const auto info = transport.getPositionInfo();

        ASSERT_NEAR (*info.getPpqPosition(), expectedPpq, 1.0e-9) << "block " << n;
        // The nudge of 1.0e-12 keeps an expected position that rounds to just under a bar line,
        // such as 3.9999999999999996, from flooring to the bar before. The comparison can be exact
        // because bar starts are whole multiples of 4.
        ASSERT_EQ (*info.getPpqPositionOfLastBarStart(), std::floor (expectedPpq / 4.0 + 1.0e-12) * 4.0) << "block " << n;
        ASSERT_EQ (*info.getTimeInSamples(), samples);
        ASSERT_NEAR (*info.getTimeInSeconds(), (double) samples / c.sampleRate, 1.0e-12);
        ASSERT_EQ (*info.getBpm(), c.bpm);
        ASSERT_TRUE (info.getIsPlaying());
        ASSERT_EQ (info.getTimeSignature()->numerator, 4);
        ASSERT_EQ (info.getTimeSignature()->denominator, 4);

        // Advancing comes after the checks, so pass n sees exactly n blocks played.
        transport.advance (c.blockSize);
    }
}

// Three block sizes and two rates are crossed at 120 bpm. The last two cases use tempos whose
// beats are not a whole number of samples (137 bpm at 44100 Hz gives about 19313.87), so bar lines
// do not keep falling on block edges.
INSTANTIATE_TEST_SUITE_P (BlockSizesAndRates, TransportBlocks,
                          ::testing::Values (BlockCase { 32, 44100.0, 120.0 },   BlockCase { 512, 44100.0, 120.0 },
                                             BlockCase { 4096, 44100.0, 120.0 }, BlockCase { 32, 48000.0, 120.0 },
                                             BlockCase { 512, 48000.0, 120.0 },  BlockCase { 4096, 48000.0, 120.0 },
                                             BlockCase { 512, 44100.0, 137.0 },  BlockCase { 4096, 48000.0, 93.5 }));

TEST (Transport, ATempoChangeWhilePlayingKeepsThePositionAndChangesTheRate)
{
    Transport transport;
    transport.prepare (48000.0);
    transport.play();
    transport.advance (48000);                      // one second at 120 bpm: two beats
    ASSERT_DOUBLE_EQ (transport.getPpqPosition(), 2.0);

    transport.setTempo (60.0);
    // 48000 samples at the new 60 bpm would make only 1.0 beat, so the position cannot be
    // recomputed from the total sample count and the current tempo. Beats already played have to
    // be kept as they are.
    EXPECT_DOUBLE_EQ (transport.getPpqPosition(), 2.0) << "no jump at the change";
    transport.advance (48000);                      // one second at 60 bpm: one beat
    EXPECT_DOUBLE_EQ (transport.getPpqPosition(), 3.0);

    transport.setTempo (240.0);
    transport.advance (12000);                      // a quarter second at 240 bpm: one beat
    EXPECT_DOUBLE_EQ (transport.getPpqPosition(), 4.0);
    EXPECT_DOUBLE_EQ (transport.getBarStartPpq(), 4.0);
    // The sample count ignores tempo: 48000 + 48000 + 12000.
    EXPECT_EQ (transport.getSampleTime(), 108000);
    EXPECT_EQ (*transport.getPositionInfo().getBpm(), 240.0);
}

TEST (Transport, BarAndBeatWrapAtTheBarLine)
{
    struct Case { double ppq; const char* text; };
    // Bars and beats count from one, with four beats to a bar: 9.5 is two full bars plus 1.5
    // beats, so "3.2". A position within 1.0e-12 of the line already reads as the next bar, while
    // 3.999 still belongs to beat four.
    const Case cases[] = {
        { 0.0, "1.1" }, { 0.99, "1.1" }, { 1.0, "1.2" }, { 3.999, "1.4" },
        { 4.0, "2.1" }, { 4.0 - 1.0e-12, "2.1" }, { 9.5, "3.2" }, { 399.0, "100.4" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Transport::barBeatText (c.ppq), juce::String (c.text)) << c.ppq;

        // The same position reached by playing: the bar start wraps with it.
        Transport transport;
        transport.prepare (48000.0);
        transport.setTempo (60.0);                  // one beat per second: ppq × 48000 samples
        transport.play();
        // Rounds to whole samples, the only step advance() takes: 0.99 becomes 47520, and 4.0 -
        // 1.0e-12 becomes 192000, the bar line itself.
        transport.advance ((int) std::llround (c.ppq * 48000.0));
        // The expectation starts from the rounded sample count, not from c.ppq. For 4.0 - 1.0e-12
        // it is therefore 4.0, where flooring the raw value would give 0.
        EXPECT_DOUBLE_EQ (transport.getBarStartPpq(), std::floor (std::llround (c.ppq * 48000.0) / 48000.0 / 4.0) * 4.0);
    }

    EXPECT_EQ (Transport::barBeatText (-3.0), "1.1") << "never before the start";
    EXPECT_EQ (Transport::barBeatText (std::numeric_limits<double>::quiet_NaN()), "1.1");
}

// Relies on the default tempo of 120 bpm: 22050 samples at 44100 Hz are half a second, so one
// beat.
TEST (Transport, StopKeepsThePositionPlayGoesOnAndReturnGoesToTheStart)
{
    Transport transport;
    transport.prepare (44100.0);
    EXPECT_FALSE (transport.isPlaying()) << "stopped when the app opens";

    transport.play();
    transport.advance (22050);
    transport.stop();
    const auto stoppedAt = transport.getPpqPosition();
    EXPECT_DOUBLE_EQ (stoppedAt, 1.0);

    // advance() is called on purpose while stopped: a caller may keep sending blocks, and neither
    // the beat position nor the sample count may move.
    transport.advance (44100);
    EXPECT_DOUBLE_EQ (transport.getPpqPosition(), stoppedAt) << "a stopped transport stays put";
    EXPECT_EQ (transport.getSampleTime(), 22050);
    EXPECT_FALSE (transport.getPositionInfo().getIsPlaying());
    EXPECT_DOUBLE_EQ (*transport.getPositionInfo().getPpqPosition(), stoppedAt);

    transport.play();
    transport.advance (22050);
    EXPECT_DOUBLE_EQ (transport.getPpqPosition(), 2.0) << "play goes on from where it stopped";

    transport.returnToStart();
    EXPECT_DOUBLE_EQ (transport.getPpqPosition(), 0.0);
    EXPECT_EQ (transport.getSampleTime(), 0);
    EXPECT_TRUE (transport.isPlaying()) << "return to start does not stop";
}

TEST (Transport, TempoIsClampedToTwentyToThreeHundredAndNonsenseIsIgnored)
{
    struct Case { double requested, expected; };
    // Order matters, because all cases run on one transport. NaN and infinity must leave the last
    // accepted tempo alone, so they follow the 174.0 row and expect 174.0 again; infinity is not
    // clamped to 300.
    const Case cases[] = {
        { 20.0, 20.0 }, { 5.0, 20.0 }, { -100.0, 20.0 }, { 0.0, 20.0 },
        { 300.0, 300.0 }, { 1000.0, 300.0 }, { 174.0, 174.0 },
        { std::numeric_limits<double>::quiet_NaN(), 174.0 }, { std::numeric_limits<double>::infinity(), 174.0 },
    };

    Transport transport;
    EXPECT_EQ (transport.getTempo(), 120.0) << "default";

    for (const auto& c : cases)
    {
        transport.setTempo (c.requested);
        EXPECT_EQ (transport.getTempo(), c.expected) << c.requested;
    }
}

TEST (Transport, ExtremeTempiCountBarsExactly)
{
    struct Case { double bpm; double sampleRate; juce::int64 samplesPerBar; };
    // A bar lasts 4 × 60 / bpm seconds. At 300 bpm that is 0.8 s, so 38400 samples at 48000 Hz and
    // 35280 at 44100 Hz. Each case comes out as a whole number of samples, so playing can land
    // exactly on the bar line.
    const Case cases[] = {
        { 300.0, 48000.0, 38400 },      // 0.8 s a bar
        { 20.0, 48000.0, 576000 },      // 12 s a bar
        { 300.0, 44100.0, 35280 },
        { 20.0, 44100.0, 529200 },
    };

    for (const auto& c : cases)
    {
        Transport transport;
        transport.prepare (c.sampleRate);
        transport.setTempo (c.bpm);
        transport.play();

        for (int bar = 1; bar <= 3; ++bar)
        {
            // Plays one bar in blocks of 512 with a shorter last block where needed: 35280 samples
            // are 68 full blocks and one of 464.
            for (auto left = c.samplesPerBar; left > 0; left -= 512)
                transport.advance ((int) std::min<juce::int64> (512, left));

            EXPECT_NEAR (transport.getPpqPosition(), 4.0 * bar, 1.0e-9) << c.bpm << " bpm, bar " << bar;
            // The summed position may lie a hair below the bar line, yet the text must already
            // show the next bar: after bar 1 it reads "2.1".
            EXPECT_EQ (Transport::barBeatText (transport.getPpqPosition()), juce::String (bar + 1) + ".1");
        }
    }
}

TEST (Transport, ANonPositiveRateMeansFortyFourPointOneKilohertz)
{
    Transport transport;
    transport.prepare (0.0);
    EXPECT_EQ (transport.getSampleRate(), 44100.0);
    transport.prepare (-1.0);
    EXPECT_EQ (transport.getSampleRate(), 44100.0);
}
