// What an open Dune window costs the host's process, measured as a host runs it: the real
// editor in a real window on the X server, its 30 Hz tick and the repaints it causes going
// through the framework's Linux peer, and the processor fed by an audio thread paced in real
// time (48 kHz, 512-frame blocks, 128 bpm).
//
// The figure is the process's CPU time per second of wall time minus the audio thread's own,
// so work moved to another thread still counts. Each run is compared with the same process,
// audio running, and no editor open: share_pct is what the window adds.
//
// Run it on a 1920 x 1080 display, as a user's screen:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/editor/editor_window_bench
// At 200 % the editor is fitted to the screen's height; shown_width and shown_height give the
// size it really had.

#include "editor/DuneEditor.h"
#include "support/DesktopWindows.h"
#include "TestSignal.h"
#include "shared/RealTimeAudio.h"

#include <benchmark/benchmark.h>

#include <atomic>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double bpm = 128.0;
constexpr double measuredSeconds = 6.0;

/** A host's play head: 128 bpm, moved on by the audio thread after each block. */
struct HostTransport : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo p;
        p.setBpm (bpm);
        p.setIsPlaying (playing);
        p.setPpqPosition ((double) samples.load() / sampleRate * bpm / 60.0);
        return p;
    }

    bool playing = true;
    std::atomic<juce::int64> samples { 0 };
};

/** Wakes the message loop now and then, so that a run without an editor ends on time too. */
struct Wake : juce::Timer
{
    Wake() { startTimer (200); }
    ~Wake() override { stopTimer(); }
    void timerCallback() override {}
};

/** Runs the message loop as a host's would (blocking until the next event) for `seconds`. */
void runMessageLoop (double seconds)
{
    Wake wake;
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

void editorWindowCpu (benchmark::State& state)
{
    static juce::ScopedJuceInitialiser_GUI gui;
    testsupport::installQuietXErrorHandler();

    const auto scale = (float) state.range (0) / 100.0f;
    const auto playing = state.range (1) != 0;

    for (auto _ : state)
    {
        dune::DuneProcessor processor;
        HostTransport transport;
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.setPlayHead (&transport);
        processor.setUiScale (scale);

        // The demo chord while playing, silence while stopped.
        transport.playing = playing;
        auto signal = dune::render::makeTestSignal (sampleRate, bpm, 8);
        if (! playing)
            signal.clear();

        dune::bench::RealTimeAudio audio (processor, std::move (signal), sampleRate, blockSize,
                                          [&transport] (int frames) { if (transport.playing) transport.samples += frames; });
        const auto measure = [&audio] { return dune::bench::nonAudioCpuPercent (audio, [] { runMessageLoop (measuredSeconds); }); };

        // The history fills (or, stopped, the signal-present hold runs out) before either run.
        runMessageLoop (2.0);
        const auto baseline = measure();

        auto editor = std::make_unique<dune::DuneEditor> (processor);
        testsupport::showOnDesktop (*editor, { 0, 0 });
        runMessageLoop (1.5);

        const auto withEditor = measure();
        state.counters["baseline_pct"] = baseline;
        state.counters["with_editor_pct"] = withEditor;
        state.counters["share_pct"] = withEditor - baseline;
        state.counters["shown_width"] = editor->getWidth();
        state.counters["shown_height"] = editor->getHeight();
        state.counters["shown_scale_pct"] = 100.0 * editor->getUiScale();

        editor.reset();
        testsupport::drainMessages();
    }
}
} // namespace

// Arguments: UI size in %, playing (1) or stopped (0).
BENCHMARK (editorWindowCpu)
    ->ArgsProduct ({ { 75, 100, 150, 200 }, { 1, 0 } })
    ->ArgNames ({ "size", "playing" })
    ->Iterations (1)
    ->Unit (benchmark::kSecond);
