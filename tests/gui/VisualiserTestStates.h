#pragma once

#include "gui/VisualiserState.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace embervault::gui::visualiser_test_states
{
/** Four seconds of a 1/4 duck at 120 bpm: a loud input, the output dipping to the depth on
    every beat and recovering, and the matching gain history. */
inline VisualiserState liveDuckState (float depthDb = -30.0f)
{
    VisualiserState s;
    const auto columnsPerCycle = 128; // 0.5 s at 256 columns per second

    for (int i = 0; i < visualiserHistorySize; ++i)
    {
        const auto phase = (float) (i % columnsPerCycle) / (float) columnsPerCycle;
        const auto duck = phase < 0.05f ? phase / 0.05f : std::exp (-(phase - 0.05f) * 6.0f);
        const auto gainDb = depthDb * juce::jlimit (0.0f, 1.0f, duck);
        const auto gain = std::pow (10.0f, gainDb / 20.0f);
        const auto level = 0.55f + 0.35f * std::sin ((float) i * 0.37f) * std::sin ((float) i * 0.011f);

        s.historyInPeak[(size_t) i] = level;
        s.historyInRms[(size_t) i] = level * 0.6f;
        s.historyOutPeak[(size_t) i] = level * gain;
        s.historyOutRms[(size_t) i] = level * 0.6f * gain;
        s.historyGainDb[(size_t) i] = gainDb;
    }

    s.historyWriteCount = 4096;
    s.floorDb = depthDb;
    s.cycleSeconds = 0.5f;
    s.cyclePhase = 0.3f;
    s.cycleIndex = 41;
    return s;
}
} // namespace embervault::gui::visualiser_test_states
