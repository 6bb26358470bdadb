#pragma once

#include "gui/VisualiserState.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>

namespace embervault::gui::visualiser_test_states
{
/** The gain of a duck at `phase` (0..1) of its cycle: down to the depth in the first 5 %, then
    an exponential recovery. */
inline float duckGainDb (float phase, float depthDb)
{
    const auto duck = phase < 0.05f ? phase / 0.05f : std::exp (-(phase - 0.05f) * 6.0f);
    return depthDb * juce::jlimit (0.0f, 1.0f, duck);
}

/** Column i of a history: the input at `level`, its RMS at 60 % of it, the output ducked by
    `gainDb`. */
inline void setColumn (VisualiserState& s, int i, float level, float gainDb)
{
    const auto gain = std::pow (10.0f, gainDb / 20.0f);
    s.historyInPeak[(size_t) i] = level;
    s.historyInRms[(size_t) i] = level * 0.6f;
    s.historyOutPeak[(size_t) i] = level * gain;
    s.historyOutRms[(size_t) i] = level * 0.6f * gain;
    s.historyGainDb[(size_t) i] = gainDb;
}

/** Four seconds of a 1/4 duck at 120 bpm: a loud input, the output dipping to the depth on
    every beat and recovering, and the matching gain history. */
inline VisualiserState liveDuckState (float depthDb = -30.0f)
{
    VisualiserState s;
    const auto columnsPerCycle = 128; // 0.5 s at 256 columns per second

    for (int i = 0; i < visualiserHistorySize; ++i)
    {
        const auto level = 0.55f + 0.35f * std::sin ((float) i * 0.37f) * std::sin ((float) i * 0.011f);
        setColumn (s, i, level, duckGainDb ((float) (i % columnsPerCycle) / (float) columnsPerCycle, depthDb));
    }

    s.historyWriteCount = 4096;
    s.floorDb = depthDb;
    s.cycleSeconds = 0.5f;
    s.cyclePhase = 0.3f;
    s.cycleIndex = 41;
    return s;
}

/** A history to scroll through: what the editor hands over after `count` columns of an endless
    1/4 duck at 120 bpm (one duck per 128 columns) over a varying level, with every column before
    `resetAt` cleared, as a prepare clears the processor's history. The cycle moves with it. */
inline VisualiserState scrollingDuckState (std::int64_t count, std::int64_t resetAt = INT64_MIN)
{
    VisualiserState s;
    s.historyWriteCount = (int) count;
    s.floorDb = -30.0f;
    s.cycleSeconds = 0.5f;
    s.cyclePhase = (float) (count % 128) / 128.0f;
    s.cycleIndex = (int) (count / 128);

    for (int i = 0; i < visualiserHistorySize; ++i)
    {
        const auto c = count - visualiserHistorySize + i;

        if (c < resetAt || c < 0)
            continue;

        const auto level = 0.5f + 0.3f * std::sin ((float) c * 0.37f) * std::sin ((float) c * 0.013f);
        setColumn (s, i, level, duckGainDb ((float) (c % 128) / 128.0f, -30.0f));
    }

    return s;
}
} // namespace embervault::gui::visualiser_test_states
