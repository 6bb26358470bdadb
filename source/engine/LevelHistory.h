#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace dune
{
/** What the editor copies from the history: five series of 1024 columns in ring order
    (the newest column is the one just before historyWriteIndex) and the write counters. */
struct HistorySnapshot
{
    static constexpr int numColumns = 1024;

    std::array<float, numColumns> historyInPeak {};
    std::array<float, numColumns> historyInRms {};
    std::array<float, numColumns> historyOutPeak {};
    std::array<float, numColumns> historyOutRms {};
    std::array<float, numColumns> historyGainDb {};
    int32_t historyWriteIndex = 0;
    int32_t historyWriteCount = 0;
};

/** About four seconds of input level, output level and duck gain, one column per 1/256 s.

    Written by the audio thread one sample at a time, copied by the editor at any moment: every
    element is a relaxed atomic (never torn), and the write count is published with release
    ordering after a column's five values are stored, so a reader that loads the count with
    acquire ordering sees at least that column complete. */
class LevelHistory
{
public:
    static constexpr int numColumns = HistorySnapshot::numColumns;

    /** Column width for the sample rate, clears every column; the write count keeps counting. */
    void reset (double sampleRate) noexcept;

    /** Drops the half-built column (the input has been silent for a while). */
    void discardColumn() noexcept;

    /** What a run of frames adds to the column being built, summed by the caller in its own
        sweep over the frames: the sums of the squared dry and output samples over frames and
        channels, the largest absolute dry and output sample, and the lowest gain shown
        (1 = no reduction). */
    struct ColumnPart
    {
        double inSquares = 0.0, outSquares = 0.0;
        float inPeak = 0.0f, outPeak = 0.0f, lowestGain = 1.0f;
    };

    /** Frames the column being built still takes: a ColumnPart covers at most this many. */
    int framesToColumnEnd() const noexcept { return samplesPerColumn - columnSamples; }

    /** Adds numFrames frames of numChannels channels, at most framesToColumnEnd(); writes the
        column when it is full. */
    void addColumnPart (const ColumnPart& part, int numFrames, int numChannels) noexcept;

    HistorySnapshot getSnapshot() const noexcept;

    int32_t getWriteCount() const noexcept   { return historyWriteCount.load (std::memory_order_acquire); }
    int getSamplesPerColumn() const noexcept { return samplesPerColumn; }

    /** sampleRate / 256 rounded to nearest (ties to even), at least 1. */
    static int samplesPerColumnFor (double sampleRate) noexcept;

private:
    void writeColumn() noexcept;

    using Series = std::array<std::atomic<float>, numColumns>;
    Series historyInPeak {}, historyInRms {}, historyOutPeak {}, historyOutRms {}, historyGainDb {};
    std::atomic<int32_t> historyWriteIndex { 0 };
    std::atomic<int32_t> historyWriteCount { 0 };
    int samplesPerColumn = 188;

    // Accumulators of the column being built
    int columnSamples = 0;
    float columnInPeak = 0.0f, columnOutPeak = 0.0f;
    double inSquaresSum = 0.0, outSquaresSum = 0.0;
    int64_t squaredValues = 0;
    float minimumGain = 1.0f;
};
} // namespace dune
