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
#include "shared/RealTimeAudio.h"

#include <iostream>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double bpm = 128.0;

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

    // The demo chord while playing, silence while stopped.
    dune::render::SimulatedTransport transport (bpm, 0.0, playing, sampleRate);
    auto signal = dune::render::makeTestSignal (sampleRate, bpm, 8);
    if (! playing)
        signal.clear();

    plugin.setPlayHead (&transport);
    dune::bench::RealTimeAudio audio (plugin, std::move (signal), sampleRate, blockSize,
                                      [&transport] (int frames) { transport.advance (frames); });
    const auto measure = [&]
    {
        return dune::bench::nonAudioCpuPercent (audio, [&] { juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0)); });
    };

    juce::MessageManager::getInstance()->runDispatchLoopUntil (2000);
    const auto baseline = measure();

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::cerr << "no editor\n";
        return 1;
    }

    testsupport::showOnDesktop (*editor, { 0, 0 });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
    const auto withEditor = measure();

    std::cout << "size " << sizePercent << " % " << (playing ? "playing" : "stopped")
              << ", shown " << editor->getWidth() << " x " << editor->getHeight()
              << ": no editor " << juce::String (baseline, 2) << " %, editor open " << juce::String (withEditor, 2)
              << " %, window's share " << juce::String (withEditor - baseline, 2) << " % of a core\n";

    editor.reset();
    testsupport::drainMessages();
    return 0;
}
