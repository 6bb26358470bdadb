// One refresh tick of the editor plus painting every region it invalidated, with live audio
// flowing through a real processor, rendered by the framework's software renderer at the
// editor's real size, at UI sizes of 75 %, 100 %, 150 % and 200 %. Targets on the 2-core
// reference machine: 4 ms per tick at scale 1 and 9 ms at scale 2.
//
// Run it without a display (no DISPLAY): the editor then knows no screen to fit onto, so
// scale 2 really is scale 2.
//
// The counters split each tick into the refresh step itself, painting the duck-lane display,
// painting the meters and readouts, and painting everything else that was invalidated.

#include "editor/DuneEditor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace
{
/** Records what a component asked to repaint, and still paints it normally. */
class InvalidationRecorder : public juce::CachedComponentImage
{
public:
    explicit InvalidationRecorder (juce::Component& c) : component (c) {}

    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, false); }
    bool invalidateAll() override { region.add (component.getLocalBounds()); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { region.add (area); return true; }
    void releaseResources() override {}

    juce::RectangleList<int> region;

private:
    juce::Component& component;
};

using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

struct LiveEditor
{
    explicit LiveEditor (float scale)
    {
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        processor.setPlayHead (&playHead);
        processor.setUiScale (scale);
        editor = std::make_unique<dune::DuneEditor> (processor);
        editor->setVisible (true);

        image = juce::Image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
        }

        for (auto* c : std::initializer_list<juce::Component*> { editor->findWidget ("visualiser"), editor->findWidget ("inputMeter"), editor->findWidget ("outputMeter"),
                                                                 editor->findWidget ("gainReductionReadout"), editor->findWidget ("outputReadout") })
            recorders.push_back (install (*c));

        whole = install (*editor);
    }

    ~LiveEditor()
    {
        for (auto* c : std::initializer_list<juce::Component*> { editor.get(), editor->findWidget ("visualiser"), editor->findWidget ("inputMeter"), editor->findWidget ("outputMeter"),
                                                                 editor->findWidget ("gainReductionReadout"), editor->findWidget ("outputReadout") })
            c->setCachedComponentImage (nullptr);
    }

    InvalidationRecorder* install (juce::Component& c)
    {
        auto* recorder = new InvalidationRecorder (c);
        c.setCachedComponentImage (recorder);
        recorder->region.clear();
        return recorder;
    }

    /** 1/30 s of a pumping sine at 120 bpm, as three host blocks. */
    void playOneTick()
    {
        juce::MidiBuffer midi;
        for (int b = 0; b < 3; ++b)
        {
            for (int i = 0; i < 512; ++i, ++sample)
            {
                const float v = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * (double) sample / 48000.0);
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }

            playHead.position.setPpqPosition ((double) sample / 48000.0 * 2.0);
            processor.processBlock (buffer, midi);
        }
    }

    /** Paints the editor into its image, clipped to `region` in editor pixels. */
    void paint (const juce::RectangleList<int>& region)
    {
        if (region.isEmpty())
            return;

        juce::Graphics g (image);
        g.reduceClipRegion (region);
        editor->paintEntireComponent (g, true);
    }

    juce::RectangleList<int> regionOf (InvalidationRecorder& recorder, juce::Component& c) const
    {
        juce::RectangleList<int> inEditor;
        for (const auto& r : recorder.region)
            inEditor.add (editor->getLocalArea (&c, r));
        return inEditor;
    }

    struct PlayHead : juce::AudioPlayHead
    {
        PlayHead()
        {
            position.setBpm (120.0);
            position.setIsPlaying (true);
            position.setPpqPosition (0.0);
        }
        juce::Optional<PositionInfo> getPosition() const override { return position; }
        PositionInfo position;
    };

    juce::ScopedJuceInitialiser_GUI gui;
    dune::DuneProcessor processor;
    PlayHead playHead;
    std::unique_ptr<dune::DuneEditor> editor;
    juce::Image image;
    juce::AudioBuffer<float> buffer { 2, 512 };
    juce::int64 sample = 0;
    std::vector<InvalidationRecorder*> recorders;   // display, two meters, two readouts
    InvalidationRecorder* whole = nullptr;
};

void tickAndPaint (benchmark::State& state, float scale)
{
    LiveEditor live (scale);
    double refreshMs = 0.0, displayMs = 0.0, metersMs = 0.0, restMs = 0.0;
    juce::int64 ticks = 0;

    // Fill the history first, so that the display draws a full four seconds.
    for (int i = 0; i < 150; ++i)
    {
        live.playOneTick();
        live.editor->timerCallback();
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        live.playOneTick();
        for (auto* r : live.recorders)
            r->region.clear();
        live.whole->region.clear();
        state.ResumeTiming();

        auto start = Clock::now();
        live.editor->timerCallback();
        refreshMs += millisecondsSince (start);

        // Split the invalidated area by who asked for it; what is left belongs to the rest.
        auto everything = live.whole->region;
        const auto display = live.regionOf (*live.recorders[0], *live.editor->findWidget ("visualiser"));
        juce::RectangleList<int> meters;
        juce::Component* meterParts[] = { live.editor->findWidget ("inputMeter"), live.editor->findWidget ("outputMeter"),
                                          live.editor->findWidget ("gainReductionReadout"), live.editor->findWidget ("outputReadout") };
        for (size_t i = 0; i < 4; ++i)
            meters.add (live.regionOf (*live.recorders[i + 1], *meterParts[i]));

        auto rest = everything;
        rest.subtract (display);
        rest.subtract (meters);

        start = Clock::now();
        live.paint (display);
        displayMs += millisecondsSince (start);

        start = Clock::now();
        live.paint (meters);
        metersMs += millisecondsSince (start);

        start = Clock::now();
        live.paint (rest);
        restMs += millisecondsSince (start);

        benchmark::ClobberMemory();
        ++ticks;
    }

    const auto perTick = [&] (double total) { return ticks > 0 ? total / (double) ticks : 0.0; };
    state.counters["refresh_ms"] = perTick (refreshMs);
    state.counters["display_paint_ms"] = perTick (displayMs);
    state.counters["meters_readouts_paint_ms"] = perTick (metersMs);
    state.counters["rest_paint_ms"] = perTick (restMs);
    state.counters["editor_width"] = live.editor->getWidth();
}

/** The UI size in % as the argument: 75, 100, 150, 200. */
void BM_EditorTick (benchmark::State& state) { tickAndPaint (state, (float) state.range (0) / 100.0f); }

/** An idle editor (no audio) for comparison: what a tick costs when nothing changes. */
void BM_EditorIdleTick (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    dune::DuneProcessor processor;
    dune::DuneEditor editor (processor);
    for (auto _ : state)
        editor.timerCallback();
}
} // namespace

BENCHMARK (BM_EditorTick)->Arg (75)->Arg (100)->Arg (150)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorIdleTick)->Unit (benchmark::kMicrosecond);
