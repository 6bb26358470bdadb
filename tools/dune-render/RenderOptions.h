#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace dune::render
{
/** One `--set identifier=value` request, kept as text until the plug-in is loaded:
    only the hosted parameter knows its range, choices and units. */
struct ParameterSetting
{
    juce::String identifier;
    juce::String valueText;
};

/** One `--note` request: a MIDI note-on at a time in seconds from the start of the render. */
struct NoteRequest
{
    double seconds = 0.0;
    int noteNumber = 60;
    int velocity = 100;
};

/** Everything the command line asks for, validated for syntax and range. */
struct RenderOptions
{
    bool showHelp = false;
    bool quiet = false;

    juce::String inputPath;     // empty: render the built-in test signal
    juce::String outputPath;    // empty: derived from the input, or nothing written for the built-in signal
    juce::String pluginPath;    // empty: the installed ~/.vst3/Dune.vst3
    juce::String presetPath;    // a preset file applied before the --set options
    juce::String savePresetPath; // where to save the settings rendered with, as a preset file
    juce::String sidechainPath; // a WAV file fed to the plug-in's sidechain input

    double bpm = 128.0;
    double startPpq = 0.0;
    bool playing = true;
    int blockSize = 512;

    // Only for the built-in signal: a file brings its own rate and length.
    std::optional<double> sampleRate;
    std::optional<int> bars;

    std::vector<ParameterSetting> settings;
    std::vector<NoteRequest> notes;
};

/** The outcome of parsing: either options or a one-line error message. */
struct ParseResult
{
    RenderOptions options;
    juce::String error;

    bool ok() const noexcept { return error.isEmpty(); }
};

/** Parses the arguments that follow the program name. Never throws; every problem
    (unknown option, missing or malformed value, value out of range) becomes an error. */
ParseResult parseRenderOptions (const juce::StringArray& arguments);

/** The text printed by `--help`. */
juce::String helpText();

// Limits of the option values, shared by the parser and the help text.
inline constexpr double kMinBpm = 20.0, kMaxBpm = 999.0;
inline constexpr double kMaxAbsStartPpq = 1.0e6;
inline constexpr int kMinBlockSize = 1, kMaxBlockSize = 65536;
inline constexpr double kMinSampleRate = 8000.0, kMaxSampleRate = 384000.0;
inline constexpr double kDefaultSampleRate = 48000.0;
inline constexpr int kMinBars = 1, kMaxBars = 64, kDefaultBars = 4;

/** A number with at most `maxDecimals` decimals and no trailing zeros: 128, 0.5, -12.25. */
juce::String compactNumber (double value, int maxDecimals = 6);

/** Strict number parsing: the whole text must be one finite number. */
std::optional<double> parseNumber (const juce::String& text);
std::optional<int> parseInteger (const juce::String& text);
} // namespace dune::render
