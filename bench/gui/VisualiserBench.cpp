// Paint cost of the duck-lane display at the editor's size with a full live history that scrolls
// by one tick's worth of columns (8 or 9) before every paint, as it does while the host plays at
// 30 ticks a second: the display draws only what the new columns add to what it keeps.

#include "gui/DuneVisualiser.h"
#include "gui/Palette.h"
#include "gui/VisualiserTestStates.h" // from tests/

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
using namespace embervault::gui;

void paintVisualiser (benchmark::State& bench, float scale)
{
    juce::ScopedJuceInitialiser_GUI gui;
    DuneVisualiser visualiser (Palette::accent, Palette::input, Palette::output);
    visualiser.setSize (736, 252);
    std::int64_t count = 20000;

    juce::Image image (juce::Image::ARGB, juce::roundToInt (736 * scale), juce::roundToInt (252 * scale), true);

    for (auto _ : bench)
    {
        // Focus on, so that its chip and tag are drawn too.
        bench.PauseTiming();
        count += count % 2 == 0 ? 8 : 9;
        auto state = visualiser_test_states::scrollingDuckState (count);
        state.focus = 0.5f;
        bench.ResumeTiming();
        visualiser.setState (state);

        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        visualiser.paint (g);
        benchmark::ClobberMemory();
    }

    bench.counters["backgroundRenders"] = visualiser.getBackgroundRenderCount();
    bench.counters["tilesPerPaint"] = benchmark::Counter ((double) visualiser.getLiveTilesDrawn(), benchmark::Counter::kAvgIterations);
}

void BM_VisualiserPaintScale1 (benchmark::State& bench) { paintVisualiser (bench, 1.0f); }
void BM_VisualiserPaintScale2 (benchmark::State& bench) { paintVisualiser (bench, 2.0f); }
} // namespace

BENCHMARK (BM_VisualiserPaintScale1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_VisualiserPaintScale2)->Unit (benchmark::kMillisecond);
