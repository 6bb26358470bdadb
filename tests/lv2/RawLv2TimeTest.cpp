// Dune keeps the host's beat grid however an LV2 host describes its position. Ardour writes
// time:Position only to an atom input that supports nothing else (the time port), with the bar
// (counted from 0) and the beat inside it in the meter's own beats, never a song position in
// beats, plus a key of its own; it writes the position on every run while it renders, or only
// when something differs from what it predicted, and a tempo change or a locate at its own frame
// inside a run.
//
// Each case plays such a host and compares the output with the same steady input rendered by a
// host that states the exact song position in quarter notes (time:beat) at the start of every
// run, with its runs also cut where the tempo changes or the song jumps: the path the JUCE-hosted
// suites already check against the beat grid. The comparison is to a tenth of a sample: a duck
// one sample early or late differs from the reference by the gain's steepest step.

#include "RawLv2Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace dune::lv2_test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int announced = 1024;
constexpr float level = 0.5f; // a steady input, so the output is the gain times this

/** From `frame` on the song moves at `bpm` from `ppq` quarter notes; a NaN `ppq` continues
    from where the song has got to (a tempo change rather than a jump). */
struct Segment
{
    uint32_t frame;
    double ppq;
    double bpm;
    bool messageHasSpeed = true;
};

enum class Delivery
{
    onceAtStart, // one message in the first run, then only at each segment's own frame
    everyRun     // a message at the start of every run, and at each segment's own frame
};

struct TimeCase
{
    const char* name;
    float beatsPerBar;
    int32_t beatUnit;
    std::vector<Segment> segments; // the first at frame 0
    Delivery delivery;
    uint32_t runLength;
    uint32_t totalFrames = 192000; // 4 s
};

constexpr double continues = std::numeric_limits<double>::quiet_NaN();

/** The segments with every continuing position worked out. */
std::vector<Segment> resolve (std::vector<Segment> segments)
{
    for (size_t i = 1; i < segments.size(); ++i)
    {
        if (std::isnan (segments[i].ppq))
        {
            const auto& before = segments[i - 1];
            segments[i].ppq = before.ppq + (segments[i].frame - before.frame) / sampleRate * before.bpm / 60.0;
        }
    }

    return segments;
}

const Segment& segmentAt (const std::vector<Segment>& segments, uint32_t frame)
{
    auto found = segments.begin();

    for (auto it = segments.begin(); it != segments.end(); ++it)
        if (it->frame <= frame)
            found = it;

    return *found;
}

double ppqAt (const std::vector<Segment>& segments, uint32_t frame)
{
    const auto& segment = segmentAt (segments, frame);
    return segment.ppq + (frame - segment.frame) / sampleRate * segment.bpm / 60.0;
}

/** Exactly the keys and types Ardour 7.3 writes. */
TimePosition ardourPosition (const TimeCase& c, const std::vector<Segment>& segments, uint32_t frame, bool withSpeed)
{
    const auto meterBeats = ppqAt (segments, frame) * c.beatUnit / 4.0;
    const auto bar = static_cast<int64_t> (std::floor (meterBeats / c.beatsPerBar));

    TimePosition position;
    position.frame = frame;

    if (withSpeed)
        position.speed = 1.0f;

    position.bar = bar;
    position.barBeat = static_cast<float> (meterBeats - static_cast<double> (bar) * c.beatsPerBar);
    position.beatUnit = c.beatUnit;
    position.beatsPerBar = c.beatsPerBar;
    position.beatsPerMinute = static_cast<float> (segmentAt (segments, frame).bpm);
    position.ardourScale = 1.0;
    return position;
}

/** The song position in quarter notes and the rest, as JUCE's own LV2 host states it. */
TimePosition exactPosition (const TimeCase& c, const std::vector<Segment>& segments, uint32_t frame)
{
    TimePosition position;
    position.frame = frame;
    position.speed = 1.0f;
    position.beat = ppqAt (segments, frame);
    position.beatUnit = c.beatUnit;
    position.beatsPerBar = c.beatsPerBar;
    position.beatsPerMinute = static_cast<float> (segmentAt (segments, frame).bpm);
    return position;
}

enum class Host { likeArdour, reference, referenceWithoutTimePort };

/** The steady input through Dune; the left channel (both are checked to be equal). */
std::vector<float> render (const TimeCase& c, Host kind)
{
    const auto segments = resolve (c.segments);
    RawLv2Host host (sampleRate, announced);
    EXPECT_TRUE (host.valid()) << host.error();

    if (! host.valid())
        return {};

    if (kind == Host::referenceWithoutTimePort)
        host.disconnectTimePort();

    std::vector<uint32_t> starts;

    for (uint32_t start = 0; start < c.totalFrames; start += c.runLength)
        starts.push_back (start);

    if (kind != Host::likeArdour)
    {
        for (const auto& segment : segments)
            starts.push_back (segment.frame);

        std::sort (starts.begin(), starts.end());
        starts.erase (std::unique (starts.begin(), starts.end()), starts.end());
    }

    std::vector<float> left (c.totalFrames, level), right (c.totalFrames, level);

    for (size_t run = 0; run < starts.size(); ++run)
    {
        const auto start = starts[run];
        const auto end = run + 1 < starts.size() ? starts[run + 1] : c.totalFrames;

        if (kind == Host::likeArdour)
        {
            if (start == 0 || c.delivery == Delivery::everyRun)
                host.addTimePosition (EventPort::time, 0, ardourPosition (c, segments, start, true));

            for (const auto& segment : segments)
                if (segment.frame > 0 && segment.frame >= start && segment.frame < end)
                    host.addTimePosition (EventPort::time, segment.frame - start,
                                          ardourPosition (c, segments, segment.frame, segment.messageHasSpeed));
        }
        else
        {
            host.addTimePosition (EventPort::control, 0, exactPosition (c, segments, start));
        }

        host.run (left.data() + start, right.data() + start, end - start);
    }

    for (size_t i = 0; i < left.size(); ++i)
        if (left[i] != right[i])
        {
            ADD_FAILURE() << "the channels differ at frame " << i;
            break;
        }

    return left;
}

constexpr int shiftReach = 200;

/** The shift, in samples, that best lines `played` up with `expected` around `frame`, within
    shiftReach: played[i] sounds like expected[i + shift]. */
int bestShiftAround (const std::vector<float>& played, const std::vector<float>& expected, size_t frame)
{
    constexpr int window = 2000, reach = shiftReach;
    auto best = 0;
    auto bestError = std::numeric_limits<double>::max();

    for (int shift = -reach; shift <= reach; ++shift)
    {
        double error = 0.0;

        for (int i = -window; i <= window; ++i)
        {
            const auto at = static_cast<long> (frame) + i;
            const auto shifted = at + shift;

            if (at >= 0 && shifted >= 0 && at < (long) played.size() && shifted < (long) expected.size())
                error += std::abs (played[(size_t) at] - expected[(size_t) shifted]);
        }

        if (error < bestError)
        {
            bestError = error;
            best = shift;
        }
    }

    return best;
}

void expectTheSameGrid (const std::vector<float>& played, const std::vector<float>& expected)
{
    ASSERT_EQ (played.size(), expected.size());
    ASSERT_FALSE (expected.empty());

    float steepest = 0.0f;

    for (size_t i = 1; i < expected.size(); ++i)
        steepest = std::max (steepest, std::abs (expected[i] - expected[i - 1]));

    EXPECT_LT (*std::min_element (expected.begin(), expected.end()), 0.6f * level) << "the default duck acts";
    ASSERT_GT (steepest, 1.0e-4f) << "the gain moves enough in a sample for a shift to show";

    const auto tolerance = steepest / 10.0f;
    size_t worst = 0;
    float worstDifference = 0.0f;

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto difference = std::abs (played[i] - expected[i]);

        if (difference > worstDifference)
        {
            worstDifference = difference;
            worst = i;
        }
    }

    const auto shift = bestShiftAround (played, expected, worst);
    EXPECT_LE (worstDifference, tolerance)
        << "at frame " << worst << " the duck is " << (std::abs (shift) == shiftReach ? "more than " : "")
        << std::abs (shift) << " samples " << (shift < 0 ? "late" : "early") << " against the host's grid"
        << " (the gain differs by " << worstDifference / level << ")";
}

void PrintTo (const TimeCase& c, std::ostream* os) { *os << c.name; }

class RawLv2Time : public ::testing::TestWithParam<TimeCase> {};

TEST_P (RawLv2Time, theDuckFollowsTheHostsGridToTheSample)
{
    const auto& c = GetParam();
    const auto expected = render (c, Host::reference);
    const auto played = render (c, Host::likeArdour);
    expectTheSameGrid (played, expected);
}

// Runs of 1,024 frames, as Ardour renders an export; one case in odd runs. The tempo changes
// and locates fall inside runs (50,000, 61,111 and 70,001 are no multiples of the run length).
INSTANTIATE_TEST_SUITE_P (Cases, RawLv2Time, ::testing::Values (
    TimeCase { "At128In4_4EveryRun",      4.0f, 4, { { 0, 0.0, 128.0 } },   Delivery::everyRun,    1024 },
    TimeCase { "At128In4_4OnceAtStart",   4.0f, 4, { { 0, 0.0, 128.0 } },   Delivery::onceAtStart, 1024 },
    TimeCase { "At97In3_4EveryRun",       3.0f, 4, { { 0, 13.25, 97.0 } },  Delivery::everyRun,    1024 },
    TimeCase { "At97In3_4OnceAtStart",    3.0f, 4, { { 0, 13.25, 97.0 } },  Delivery::onceAtStart, 333 },
    TimeCase { "At128In6_8EveryRun",      6.0f, 8, { { 0, 7.5, 128.0 } },   Delivery::everyRun,    1024 },
    TimeCase { "At97In6_8OnceAtStart",    6.0f, 8, { { 0, 7.5, 97.0 } },    Delivery::onceAtStart, 1024 },
    TimeCase { "TempoChangeInsideARun",   4.0f, 4, { { 0, 0.0, 128.0 }, { 50000, continues, 97.0 } },
               Delivery::everyRun, 1024 },
    TimeCase { "TempoChangeThenSilent",   3.0f, 4, { { 0, 0.0, 97.0 }, { 61111, continues, 128.0 } },
               Delivery::onceAtStart, 1024 },
    TimeCase { "LocateThenSilent",        4.0f, 4, { { 0, 0.0, 128.0 }, { 70001, 40.25, 128.0 } },
               Delivery::onceAtStart, 1024 },
    TimeCase { "LocateWithoutSpeed",      4.0f, 4, { { 0, 0.0, 128.0 }, { 70001, 40.25, 128.0, false } },
               Delivery::onceAtStart, 1024 }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace

// The time port is optional: a host that leaves it unconnected and sends its position with the
// rest of its events, as JUCE's own LV2 host does, gets the same duck.
TEST (RawLv2Time, theTimePortIsOptional)
{
    const TimeCase c { "Unconnected", 4.0f, 4, { { 0, 0.0, 128.0 }, { 50000, continues, 97.0 } }, Delivery::everyRun, 1024 };
    expectTheSameGrid (render (c, Host::referenceWithoutTimePort), render (c, Host::reference));
}
