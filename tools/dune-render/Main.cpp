// dune-render: renders audio through a VST3 plug-in (Dune by default) with a simulated
// host transport, writes the result as WAV and prints what the plug-in did.

#include "AudioFiles.h"
#include "HostedParameters.h"
#include "PluginLoader.h"
#include "PresetFiles.h"
#include "RenderOptions.h"
#include "RenderSummary.h"
#include "Renderer.h"
#include "TestSignal.h"

#include <csignal>
#include <iostream>

namespace
{
// Status 1 stands for a request that cannot be met as written, such as a bad value or a note past
// the end; 2 stands for a failure while loading, reading, rendering or writing.
constexpr int kUsageError = 1;
constexpr int kRunError = 2;

// Hands the status back so that a caller can report and leave in one statement.
int fail (const juce::String& message, int status)
{
    std::cerr << "dune-render: " << message << std::endl;
    return status;
}

juce::File fileFromArgument (const juce::String& path)
{
    // Relative paths are relative to the current folder; getChildFile also resolves "..".
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::String describeTransport (const dune::render::RenderOptions& options)
{
    return juce::String (options.playing ? "playing" : "stopped") + " at " + dune::render::compactNumber (options.bpm, 2)
           + " bpm from quarter note " + dune::render::compactNumber (options.startPpq, 3);
}

// Goes from arguments to signal, plug-in, render and files, and leaves at the first error. The
// cheap checks come before the plug-in is loaded, and no output is written until the render has
// succeeded.
int run (const juce::StringArray& arguments)
{
    using namespace dune::render;

    const auto parsed = parseRenderOptions (arguments);

    if (! parsed.ok())
        return fail (parsed.error, kUsageError);

    const auto& options = parsed.options;

    // Help is answered before JUCE is started or any file is touched.
    if (options.showHelp)
    {
        std::cout << helpText();
        return 0;
    }

    // Declared before the plug-in so that it is destroyed after it; hosting needs the message
    // thread for as long as the instance lives.
    const juce::ScopedJuceInitialiser_GUI juce;

    // The signal: a file, or the built-in chord.
    juce::AudioBuffer<float> input;
    double sampleRate = 0.0;
    // Used as it stands for the built-in chord; an input file replaces it with its own depth, so
    // the output normally matches the input.
    int bitsPerSample = 24;
    juce::String signalDescription;
    juce::File inputFile, outputFile;

    if (options.inputPath.isNotEmpty())
    {
        inputFile = fileFromArgument (options.inputPath);
        auto loaded = readWavFile (inputFile);

        if (loaded.error.isNotEmpty())
            return fail (loaded.error, kRunError);

        input = std::move (loaded.buffer);
        // The file's own rate sets the rate of the whole render; the sample rate option is read
        // only for the built-in chord.
        sampleRate = loaded.sampleRate;
        bitsPerSample = loaded.bitsPerSample;
        signalDescription = inputFile.getFullPathName();
        outputFile = options.outputPath.isNotEmpty() ? fileFromArgument (options.outputPath)
                                                     : defaultOutputFor (inputFile);

        // Checked for the default name as well as a given one, because a link could make either
        // lead back to the input.
        if (isSameFile (inputFile, outputFile))
            return fail ("refusing to overwrite the input file " + inputFile.getFullPathName()
                         + "; choose another --output", kUsageError);
    }
    else
    {
        // The chord is made at the same tempo that the simulated transport later reports to the
        // plug-in.
        sampleRate = options.sampleRate.value_or (kDefaultSampleRate);
        const auto bars = options.bars.value_or (kDefaultBars);
        input = makeTestSignal (sampleRate, options.bpm, bars);
        signalDescription = "built-in chord, " + juce::String (bars) + " bars";

        // Without an output path outputFile stays an empty File, which the code below takes to
        // mean that no WAV is written.
        if (options.outputPath.isNotEmpty())
            outputFile = fileFromArgument (options.outputPath);
    }

    // 96000 samples at 48000 Hz last 2 s. A note at exactly 2 s is refused below, since the last
    // sample lies just before that time.
    const auto seconds = input.getNumSamples() / sampleRate;

    for (const auto& note : options.notes)
        if (note.seconds >= seconds)
            return fail ("--note at " + dune::render::compactNumber (note.seconds) + " s is past the end of the signal ("
                         + juce::String (seconds, 3) + " s)", kUsageError);

    // writeWavFile makes the same check, but finding out here saves loading the plug-in and
    // rendering for nothing.
    if (outputFile != juce::File() && ! outputFile.getParentDirectory().isDirectory())
        return fail ("output folder does not exist: " + outputFile.getParentDirectory().getFullPathName(), kUsageError);

    // The plug-in.
    const auto bundle = options.pluginPath.isNotEmpty() ? fileFromArgument (options.pluginPath) : defaultPluginBundle();
    // The rate must be known by now, so the signal is prepared before the plug-in is created.
    auto loaded = loadVst3Plugin (bundle, sampleRate, options.blockSize);

    if (loaded.instance == nullptr)
        return fail (loaded.error, kRunError);

    // Only a reference: loaded keeps ownership and has to stay in scope until the end of the run.
    auto& plugin = *loaded.instance;

    // The preset goes in before the individual settings, so that a setting overrides the value the
    // preset holds. A warning is printed and the run goes on, while an error ends it.
    if (options.presetPath.isNotEmpty())
    {
        const auto outcome = applyPresetFile (plugin, fileFromArgument (options.presetPath));

        if (outcome.error.isNotEmpty())
            return fail (outcome.error, kRunError);

        if (outcome.warning.isNotEmpty())
            std::cerr << "dune-render: warning: " << outcome.warning << std::endl;
    }

    // A setting that does not fit counts as a usage error, unlike a preset that cannot be applied.
    if (const auto error = applySettings (plugin, options.settings); error.isNotEmpty())
        return fail (error, kUsageError);

    // An empty File means that no preset is to be saved. If a preset is wanted and neither an
    // input nor an output is named, the state is saved right after the settings are applied and
    // the run ends there.
    const auto presetFile = options.savePresetPath.isNotEmpty() ? fileFromArgument (options.savePresetPath) : juce::File();

    // Only a preset asked for: save it and render nothing.
    if (presetFile != juce::File() && options.inputPath.isEmpty() && options.outputPath.isEmpty())
    {
        if (const auto error = savePresetFile (plugin, presetFile); error.isNotEmpty())
            return fail (error, kRunError);

        if (! options.quiet)
            std::cout << "Preset file:            " << presetFile.getFullPathName() << std::endl;

        return 0;
    }

    RenderSettings settings;
    settings.sampleRate = sampleRate;
    settings.blockSize = options.blockSize;
    settings.bpm = options.bpm;
    settings.startPpq = options.startPpq;
    settings.playing = options.playing;
    settings.notes = options.notes;

    // Declared outside the if because settings keeps a pointer to it, which must stay valid
    // through renderThrough. The pointer is set only when a sidechain file is given.
    juce::AudioBuffer<float> sidechain;

    if (options.sidechainPath.isNotEmpty())
    {
        auto key = readWavFile (fileFromArgument (options.sidechainPath));

        if (key.error.isNotEmpty())
            return fail ("sidechain: " + key.error, kRunError);

        // Nothing here resamples, so the rates must be equal: a 44100 Hz key with a 48000 Hz input
        // is refused.
        if (key.sampleRate != sampleRate)
            return fail ("the sidechain's sample rate (" + juce::String (key.sampleRate) + " Hz) is not the input's ("
                         + juce::String (sampleRate) + " Hz)", kUsageError);

        sidechain = std::move (key.buffer);
        settings.sidechain = &sidechain;
    }

    auto rendered = renderThrough (plugin, input, settings);

    if (rendered.error.isNotEmpty())
        return fail (rendered.error, kRunError);

    // Here the state is saved after the audio has run through the plug-in, not before as in the
    // preset-only case above.
    if (presetFile != juce::File())
        if (const auto error = savePresetFile (plugin, presetFile); error.isNotEmpty())
            return fail (error, kRunError);

    // The depth is that of the input file, or 24 for the chord; writeWavFile replaces one it
    // cannot write.
    if (outputFile != juce::File())
        if (const auto error = writeWavFile (outputFile, rendered.output, sampleRate, bitsPerSample); error.isNotEmpty())
            return fail (error, kRunError);

    // Quiet mode drops this report only; errors and warnings go to the error stream regardless.
    if (! options.quiet)
    {
        const auto description = plugin.getPluginDescription();
        const auto summary = summariseRender (input, rendered.output, sampleRate, options.bpm);
        juce::StringArray settingTexts;

        // The report repeats the settings as the user typed them, not as the plug-in displays them
        // after conversion.
        for (const auto& setting : options.settings)
            settingTexts.add (setting.identifier + "=" + setting.valueText);

        std::cout << "Plug-in:                " << description.name << " " << description.version
                  << " by " << description.manufacturerName << " (" << bundle.getFullPathName() << ")\n"
                  << "Signal:                 " << signalDescription << ", " << juce::String (sampleRate, 0, false)
                  << " Hz, " << (input.getNumChannels() == 1 ? "mono" : "stereo") << ", "
                  << options.blockSize << "-sample blocks\n"
                  << "Transport:              " << describeTransport (options) << "\n"
                  << "Parameters set:         " << (settingTexts.isEmpty() ? juce::String ("none") : settingTexts.joinIntoString (" ")) << "\n";

        if (options.presetPath.isNotEmpty())
            std::cout << "Preset applied:         " << fileFromArgument (options.presetPath).getFullPathName() << "\n";

        if (presetFile != juce::File())
            std::cout << "Preset file:            " << presetFile.getFullPathName() << "\n";

        if (! options.notes.empty())
        {
            std::cout << "MIDI note-ons:          " << options.notes.size() << "\n";

            // Dune only reacts to notes in its MIDI trigger mode; say so rather than leave
            // the user wondering why the notes did nothing.
            if (auto* trigger = findHostedParameter (plugin, "triggerMode"))
                if (trigger->getCurrentValueAsText() != "MIDI")
                    std::cout << "Note:                   the notes were ignored in Host Sync mode"
                                 " (add --set triggerMode=MIDI)\n";
        }

        // An empty outputFile is reported as "none", with a hint, since the chord can be rendered
        // without writing a file.
        std::cout << formatSummary (summary)
                  << "Output file:            " << (outputFile == juce::File() ? juce::String ("none (use --output to write one)")
                                                                               : outputFile.getFullPathName())
                  << std::endl;
    }

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
   #if ! JUCE_WINDOWS
    // The loaded plug-in brings its own JUCE with a socket-based message queue; like every
    // host, ignore SIGPIPE from a queue whose other end is closing.
    std::signal (SIGPIPE, SIG_IGN);
   #endif

    juce::StringArray arguments;

    // Starts at 1 to skip the program name. The explicit UTF-8 conversion keeps accented letters
    // in paths intact, as JUCE's plain char constructor expects ASCII.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    return run (arguments);
}
