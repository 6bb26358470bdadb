// What an open Dune window costs a host, measured as a user meets it: the built Dune.vst3
// loaded through JUCE's VST3 hosting, audio running in real time at 48 kHz in 512-frame blocks
// at 128 bpm, the plug-in's editor in a real window on the X server.
//
//   hosted_editor_cpu [--size PERCENT] [--stopped] [--seconds S] [--bundle PATH]
//
// Prints the process's CPU time per second of wall time, less the audio thread's, first with
// no editor open and then with the editor open, each over S seconds (12 by default), and the
// difference: the window's share of a core. Run it under Xvfb on a 1920 x 1080 screen.

#include "PluginLoader.h"
#include "SimulatedTransport.h"
#include "TestSignal.h"
#include "support/DesktopWindows.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double bpm = 128.0;

double secondsOf (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** A sound card's callback: one block per 512 frames of real time. */
class RealTimeAudio
{
public:
    RealTimeAudio (juce::AudioPluginInstance& p, bool playing)
        : plugin (p), transport (bpm, 0.0, playing, sampleRate),
          signal (dune::render::makeTestSignal (sampleRate, bpm, 8))
    {
        if (! playing)
            signal.clear();

        plugin.setPlayHead (&transport);
        worker = std::thread ([this] { run(); });
        pthread_getcpuclockid (worker.native_handle(), &cpuClock);
    }

    ~RealTimeAudio()
    {
        stopping = true;
        worker.join();
        plugin.setPlayHead (nullptr);
    }

    double cpuSeconds() const { return secondsOf (cpuClock); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::nanoseconds ((long long) (1.0e9 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();
        int position = 0;

        while (! stopping.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0, at = position; i < blockSize; ++i, at = (at + 1) % signal.getNumSamples())
                    buffer.setSample (ch, i, signal.getSample (ch, at));

            position = (position + blockSize) % signal.getNumSamples();
            midi.clear();
            plugin.processBlock (buffer, midi);
            transport.advance (blockSize);

            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioPluginInstance& plugin;
    dune::render::SimulatedTransport transport;
    juce::AudioBuffer<float> signal;
    std::atomic<bool> stopping { false };
    clockid_t cpuClock {};
    std::thread worker;
};

double nonAudioCpuPercent (const RealTimeAudio& audio, double seconds)
{
    const auto wall0 = secondsOf (CLOCK_MONOTONIC);
    const auto process0 = secondsOf (CLOCK_PROCESS_CPUTIME_ID);
    const auto audio0 = audio.cpuSeconds();

    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));

    const auto wall = secondsOf (CLOCK_MONOTONIC) - wall0;
    const auto process = secondsOf (CLOCK_PROCESS_CPUTIME_ID) - process0;
    return 100.0 * (process - (audio.cpuSeconds() - audio0)) / wall;
}

/** Sets the UI size a project would restore: the processor's own state sits, as binary XML,
    at the start of the component state inside the host's VST3 state; the wrapper's bytes
    after it are kept. */
bool setSavedUiScale (juce::AudioPluginInstance& plugin, double scale)
{
    juce::MemoryBlock project;
    plugin.getStateInformation (project);
    auto xml = juce::AudioProcessor::getXmlFromBinary (project.getData(), (int) project.getSize());
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock componentState;

    if (component == nullptr || ! componentState.fromBase64Encoding (component->getAllSubText()))
        return false;

    auto processorState = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
    if (processorState == nullptr || componentState.getSize() < 8)
        return false;

    // Binary XML: a 4-byte magic number, a 4-byte length, the text and its terminating zero.
    const auto oldLength = 8 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (componentState.getData()) + 4) + 1;
    processorState->setAttribute ("uiScale", scale);

    juce::MemoryBlock replaced;
    juce::AudioProcessor::copyXmlToBinary (*processorState, replaced);
    replaced.append (static_cast<const char*> (componentState.getData()) + oldLength, componentState.getSize() - oldLength);

    component->deleteAllTextElements();
    component->addTextElement (replaced.toBase64Encoding());

    juce::MemoryBlock updated;
    juce::AudioProcessor::copyXmlToBinary (*xml, updated);
    plugin.setStateInformation (updated.getData(), (int) updated.getSize());
    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI gui;
    testsupport::installQuietXErrorHandler();

    const juce::StringArray args (argv + 1, argc - 1);
    const auto option = [&] (const char* name, const juce::String& fallback)
    {
        const auto at = args.indexOf (name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };

    const auto sizePercent = option ("--size", "100").getIntValue();
    const auto seconds = option ("--seconds", "12").getDoubleValue();
    const auto playing = ! args.contains ("--stopped");
    const juce::File bundle (option ("--bundle", DUNE_VST3_BUNDLE_PATH));

    auto loaded = dune::render::loadVst3Plugin (bundle, sampleRate, blockSize);
    if (loaded.instance == nullptr)
    {
        std::cerr << "cannot load " << bundle.getFullPathName() << ": " << loaded.error << "\n";
        return 1;
    }

    auto& plugin = *loaded.instance;
    plugin.prepareToPlay (sampleRate, blockSize);

    if (! setSavedUiScale (plugin, sizePercent / 100.0))
        std::cerr << "could not set the UI size; measuring at the default\n";

    RealTimeAudio audio (plugin, playing);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (2000);
    const auto baseline = nonAudioCpuPercent (audio, seconds);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::cerr << "no editor\n";
        return 1;
    }

    testsupport::showOnDesktop (*editor, { 0, 0 });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
    const auto withEditor = nonAudioCpuPercent (audio, seconds);

    std::cout << "size " << sizePercent << " % " << (playing ? "playing" : "stopped")
              << ", shown " << editor->getWidth() << " x " << editor->getHeight()
              << ": no editor " << juce::String (baseline, 2) << " %, editor open " << juce::String (withEditor, 2)
              << " %, window's share " << juce::String (withEditor - baseline, 2) << " % of a core\n";

    editor.reset();
    testsupport::drainMessages();
    return 0;
}
