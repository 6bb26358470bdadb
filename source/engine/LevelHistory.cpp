/*
 * Gathers runs of audio frames into columns of peak, RMS and lowest gain, and keeps the finished
 * columns in a ring that another thread may copy at any time. Runs add up in plain members; the
 * run that fills a column has its five values stored as atomics, then the count and the index move
 * on and the sums start again. reset sets the column width, so it comes before the first run at a
 * new sample rate.
 */
#include "LevelHistory.h"

#include <algorithm>
#include <cmath>

namespace dune
{
int LevelHistory::samplesPerColumnFor (double sampleRate) noexcept
{
    // The negated comparison also catches NaN. 188 is the width at 48 kHz: 187.5 rounded to its
    // even neighbour.
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return 188;

    // The upper bound keeps the cast to int in range.
    return std::max (1, (int) std::nearbyint (std::min (sampleRate / 256.0, 1.0e9)));
}

void LevelHistory::reset (double sampleRate) noexcept
{
    samplesPerColumn = samplesPerColumnFor (sampleRate);
    discardColumn();
    historyWriteIndex.store (0);

    for (auto* series : { &historyInPeak, &historyInRms, &historyOutPeak, &historyOutRms, &historyGainDb })
        for (auto& value : *series)
            value.store (0.0f, std::memory_order_relaxed);
}

void LevelHistory::discardColumn() noexcept
{
    columnSamples = 0;
    columnInPeak = columnOutPeak = 0.0f;
    inSquaresSum = outSquaresSum = 0.0;
    squaredValues = 0;
    minimumGain = 1.0f;
}

void LevelHistory::writeColumn() noexcept
{
    const auto index = (size_t) historyWriteIndex.load (std::memory_order_relaxed);
    // The divisor counts frames times channels, so a 188-frame stereo column divides by 376.
    const auto rms = [this] (double sum) { return squaredValues > 0 ? (float) std::sqrt (sum / (double) squaredValues) : 0.0f; };

    historyInPeak[index].store (columnInPeak, std::memory_order_relaxed);
    historyInRms[index].store (rms (inSquaresSum), std::memory_order_relaxed);
    historyOutPeak[index].store (columnOutPeak, std::memory_order_relaxed);
    historyOutRms[index].store (rms (outSquaresSum), std::memory_order_relaxed);
    // The floor stops the logarithm at -80 dB when the gain reaches zero.
    historyGainDb[index].store (20.0f * std::log10 (std::max (minimumGain, 0.0001f)), std::memory_order_relaxed);

    // Only the audio thread writes the count: a plain store of the next value publishes it.
    // (It wraps as an atomic increment would.)
    const auto count = (uint32_t) historyWriteCount.load (std::memory_order_relaxed);
    historyWriteCount.store ((int32_t) (count + 1u), std::memory_order_release);
    historyWriteIndex.store ((int32_t) ((index + 1) % numColumns), std::memory_order_release);
    discardColumn();
}

void LevelHistory::addColumnPart (const ColumnPart& part, int numFrames, int numChannels) noexcept
{
    inSquaresSum += part.inSquares;
    outSquaresSum += part.outSquares;
    columnInPeak = std::max (columnInPeak, part.inPeak);
    columnOutPeak = std::max (columnOutPeak, part.outPeak);
    minimumGain = std::min (minimumGain, part.lowestGain);
    squaredValues += (int64_t) numFrames * numChannels;
    columnSamples += numFrames;

    if (columnSamples >= samplesPerColumn)
        writeColumn();
}

HistorySnapshot LevelHistory::getSnapshot() const noexcept
{
    HistorySnapshot snapshot;
    // Loaded before the columns: the acquire pairs with the release in writeColumn, so columns
    // already counted are visible. One finished during the copy can still show up in it.
    snapshot.historyWriteCount = historyWriteCount.load (std::memory_order_acquire);
    snapshot.historyWriteIndex = historyWriteIndex.load (std::memory_order_acquire);

    const auto copy = [] (const Series& from, std::array<float, numColumns>& to)
    {
        for (size_t i = 0; i < (size_t) numColumns; ++i)
            to[i] = from[i].load (std::memory_order_relaxed);
    };

    copy (historyInPeak, snapshot.historyInPeak);
    copy (historyInRms, snapshot.historyInRms);
    copy (historyOutPeak, snapshot.historyOutPeak);
    copy (historyOutRms, snapshot.historyOutRms);
    copy (historyGainDb, snapshot.historyGainDb);
    return snapshot;
}
} // namespace dune
