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

    /** Adds frames: per frame the sum over channels of the squared dry and output samples, the
        largest absolute dry and output sample, and the gain shown (1 = no reduction). */
    void addFrames (const float* dryPower, const float* outPower, const float* dryPeak, const float* outPeak,
                    const float* gain, int numFrames, int numChannels) noexcept;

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
