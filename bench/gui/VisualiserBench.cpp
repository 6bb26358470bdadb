// Paint cost of the duck-lane display at the editor's size with a full live history. The editor
// repaints it every 33 ms; the target is 3 ms per paint at scale 1 and 8 ms at scale 2. Nothing
// but the static layer is kept from one paint to the next, so painting the same history every
// time costs what a scrolling one does.

#include "gui/DuneVisualiser.h"
#include "gui/Palette.h"
#include "gui/VisualiserTestStates.h" // from tests/

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
using namespace embervault::gui;

/** The tests' live duck history, with Focus on so that its chip and tag are drawn too. */
VisualiserState fullLiveHistory()
{
    auto s = visualiser_test_states::liveDuckState (-30.0f);
    s.focus = 0.5f;
    s.cycleIndex = 100;
    return s;
}

void paintVisualiser (benchmark::State& bench, float scale)
{
    juce::ScopedJuceInitialiser_GUI gui;
    DuneVisualiser visualiser (Palette::accent, Palette::input, Palette::output);
    visualiser.setSize (736, 252);
    auto state = fullLiveHistory();

    juce::Image image (juce::Image::ARGB, juce::roundToInt (736 * scale), juce::roundToInt (252 * scale), true);

    for (auto _ : bench)
    {
        // The cycle moves on every frame, as it does while the host plays.
        state.cyclePhase = std::fmod (state.cyclePhase + 0.066f, 1.0f);
        visualiser.setState (state);

        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        visualiser.paint (g);
        benchmark::ClobberMemory();
    }

    bench.counters["backgroundRenders"] = visualiser.getBackgroundRenderCount();
}

void BM_VisualiserPaintScale1 (benchmark::State& bench) { paintVisualiser (bench, 1.0f); }
void BM_VisualiserPaintScale2 (benchmark::State& bench) { paintVisualiser (bench, 2.0f); }
} // namespace

BENCHMARK (BM_VisualiserPaintScale1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_VisualiserPaintScale2)->Unit (benchmark::kMillisecond);
