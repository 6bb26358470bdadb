#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdint>

namespace embervault::gui
{
/** Alphas of the grid lines: fixed second marks, ordinary cycle starts and every fourth drawn one. */
inline constexpr float cycleGridFixedAlpha = 0.055f;
inline constexpr float cycleGridAlpha = 0.11f;
inline constexpr float cycleGridBrightAlpha = 0.2f;

/** Lines are thinned so that drawn cycle starts stay at least 10 px apart. */
inline int cycleGridStride (float cyclePixels) noexcept
{
    return juce::jmax ((int) std::ceil (10.0f / cyclePixels), 1);
}

/** Calls lineCallback (x, alpha) for each vertical line of the scrolling cycle grid over `area`,
    which shows four seconds ending now at its right edge. Every f-th cycle start is drawn
    (f from cycleGridStride); a line is bright when its absolute cycle number is a multiple of
    4f, so the bright lines scroll with the music instead of jumping as the grid moves. Cycles
    longer than 16 s (or not positive) fall back to five fixed lines, one per second. x is not
    rounded. */
template <typename LineCallback>
void forEachCycleGridLine (juce::Rectangle<float> area, float cycleSeconds, float cyclePhase,
                           int cycleIndex, LineCallback&& lineCallback)
{
    if (! (cycleSeconds > 0.0f) || cycleSeconds > 16.0f)
    {
        for (int i = 0; i <= 4; ++i)
            lineCallback (area.getX() + (float) i * area.getWidth() / 4.0f, cycleGridFixedAlpha);

        return;
    }

    const auto cyclePixels = cycleSeconds * area.getWidth() / 4.0f;

    if (cyclePixels < 0.001f)
        return;

    const auto phase = std::isfinite (cyclePhase) ? juce::jlimit (0.0f, 1.0f, cyclePhase) : 0.0f;
    const auto stride = cycleGridStride (cyclePixels);
    const auto newestOffset = ((cycleIndex % stride) + stride) % stride;
    const auto strideCycles = (int64_t) stride;
    const auto newestDrawnCycle = (int64_t) cycleIndex - newestOffset;
    const auto newestX = area.getRight() - ((float) newestOffset + phase) * cyclePixels;
    const auto step = (float) stride * cyclePixels;

    for (int k = 0;; ++k)
    {
        const auto x = newestX - (float) k * step;

        if (x < area.getX() - 1.0f)
            break;

        if (x > area.getRight() + 1.0f)
            continue;

        const auto cycle = newestDrawnCycle - (int64_t) k * strideCycles;
        const auto bright = cycle % (4 * strideCycles) == 0;
        lineCallback (x, bright ? cycleGridBrightAlpha : cycleGridAlpha);
    }
}
} // namespace embervault::gui
