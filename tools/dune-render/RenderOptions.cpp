/*
 * Turns the command line into a RenderOptions value or a one-line error, and holds the help text
 * and the number helpers. parseRenderOptions walks the arguments once, splitting each into an
 * option and its value, and hands typed values to small parsers that check syntax and range. Those
 * parsers share one convention: on failure they write the message into the caller's error string
 * and return nullopt, and a non-empty error ends the walk. Plain path arguments are collected on
 * the way and given their roles only after all options are known. Rules that span several options
 * are checked last.
 */
#include "RenderOptions.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace dune::render
{
// Accepts surrounding spaces but nothing else around the number: " 12.5 " gives 12.5, while
// "12.5dB" and an empty text give nullopt. Callers add their own range checks.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();

    if (trimmed.empty())
        return std::nullopt;

    // strtod reports overflow only through errno and does not clear it on success, so errno is
    // reset first. Comparing `end` with the end of the text rejects leftovers, such as the "dB" in
    // "3dB".
    char* end = nullptr;
    errno = 0;
    const auto value = std::strtod (trimmed.c_str(), &end);

    // strtod also accepts "nan", "inf" and hexadecimal forms; only finite values count.
    if (end != trimmed.c_str() + trimmed.size() || errno == ERANGE || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

// Follows the same strict rule as parseNumber, but for whole numbers: "12.5" fails because strtol
// stops at the point. Base 10 is fixed, so "010" is ten and not octal eight.
std::optional<int> parseInteger (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();

    if (trimmed.empty())
        return std::nullopt;

    char* end = nullptr;
    errno = 0;
    const auto value = std::strtol (trimmed.c_str(), &end, 10);

    // Both overflow tests are needed because the width of long depends on the platform. Where long
    // is 64 bits, 3000000000 parses without ERANGE and only the INT_MAX comparison stops it; where
    // long is 32 bits, ERANGE does.
    if (end != trimmed.c_str() + trimmed.size() || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return std::nullopt;

    return static_cast<int> (value);
}

juce::String compactNumber (double value, int maxDecimals)
{
    auto text = juce::String (value, juce::jmax (0, maxDecimals), false);

    // Zeros are trimmed only behind a decimal point; without this test "100" would shrink to "1".
    // With six decimals, 128 becomes "128.000000", then "128." and finally "128".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    // A tiny negative value rounds to "-0.000000", which the trimming turns into "-0"; the sign is
    // dropped here.
    return text == "-0" ? juce::String ("0") : text;
}

namespace
{

    juce::String rangeError (const juce::String& option, const juce::String& text, double low, double high)
    {
        return option + ": '" + text + "' is not a number from " + compactNumber (low) + " to " + compactNumber (high);
    }

    // Both bounds are inclusive. `error` is written only on failure, so a caller can pass the
    // shared error string and test just the returned optional. With --bpm 5 the message reads
    // "--bpm: '5' is not a number from 20 to 999".
    std::optional<double> numberInRange (const juce::String& option, const juce::String& text,
                                         double low, double high, juce::String& error)
    {
        const auto value = parseNumber (text);

        if (! value.has_value() || *value < low || *value > high)
        {
            error = rangeError (option, text, low, high);
            return std::nullopt;
        }

        return value;
    }

    std::optional<int> integerInRange (const juce::String& option, const juce::String& text,
                                       int low, int high, juce::String& error)
    {
        const auto value = parseInteger (text);

        if (! value.has_value() || *value < low || *value > high)
        {
            error = option + ": '" + text + "' is not a whole number from " + juce::String (low) + " to " + juce::String (high);
            return std::nullopt;
        }

        return value;
    }

    /** `identifier=value`; the value may itself contain '=' only if quoted by the shell as a whole. */
    std::optional<ParameterSetting> parseSetting (const juce::String& text, juce::String& error)
    {
        // The split is at the first '=', so "a=b=c" gives identifier "a" and value "b=c". Without
        // any '=' the index is -1; jmax then keeps the substring bounds valid, and the `equals <=
        // 0` test below rejects the text.
        const auto equals = text.indexOfChar ('=');
        ParameterSetting setting { text.substring (0, juce::jmax (0, equals)).trim(),
                                   text.substring (equals + 1).trim() };

        if (equals <= 0 || setting.identifier.isEmpty() || setting.valueText.isEmpty())
        {
            error = "--set: '" + text + "' is not of the form identifier=value (for example amount=0.8)";
            return std::nullopt;
        }

        return setting;
    }

    /** `seconds[:note[:velocity]]`. */
    std::optional<NoteRequest> parseNote (const juce::String& text, juce::String& error)
    {
        // Empty fields are kept as tokens, so "1.5::90" has three fields and fails on the empty
        // note number instead of reading 90 as the note.
        const auto fields = juce::StringArray::fromTokens (text, ":", {});
        const auto fail = [&]
        {
            error = "--note: '" + text + "' is not of the form seconds[:note[:velocity]] "
                    "(seconds >= 0, note 0-127, velocity 1-127)";
            return std::nullopt;
        };

        if (fields.isEmpty() || fields.size() > 3)
            return fail();

        // Starts from the defaults in NoteRequest, and each field present replaces one of them:
        // "2" means note 60 at velocity 100 after two seconds, and "2:36" changes only the note.
        NoteRequest note;
        const auto seconds = parseNumber (fields[0]);

        if (! seconds.has_value() || *seconds < 0.0)
            return fail();

        note.seconds = *seconds;

        if (fields.size() > 1)
        {
            const auto number = parseInteger (fields[1]);

            if (! number.has_value() || *number < 0 || *number > 127)
                return fail();

            note.noteNumber = *number;
        }

        if (fields.size() > 2)
        {
            // Velocity 0 is a note-off in MIDI, so it cannot ask for a duck.
            const auto velocity = parseInteger (fields[2]);

            if (! velocity.has_value() || *velocity < 1 || *velocity > 127)
                return fail();

            note.velocity = *velocity;
        }

        return note;
    }

    // Decides whether the parser consumes the next argument. A new option with a value must be
    // listed here as well as in the chain of parseRenderOptions; otherwise its value would be left
    // behind and read as the next argument. The match is case-sensitive.
    bool takesValue (const juce::String& option)
    {
        static const juce::StringArray withValue { "--input", "-i", "--output", "-o", "--plugin", "--bpm",
                                                   "--start", "--block-size", "--sample-rate", "--bars",
                                                   "--set", "--note", "--preset", "--save-preset", "--sidechain" };
        return withValue.contains (option);
    }
} // namespace

ParseResult parseRenderOptions (const juce::StringArray& arguments)
{
    ParseResult result;
    auto& options = result.options;
    auto& error = result.error;
    juce::StringArray positional;

    // The first error stops the loop, so the message concerns the earliest problem. The index also
    // moves inside the body when an option takes the following argument as its value.
    for (int i = 0; i < arguments.size() && error.isEmpty(); ++i)
    {
        auto option = arguments[i];
        juce::String value;

        // "--option=value" is accepted as well as "--option value".
        if (option.startsWith ("--") && option.containsChar ('='))
        {
            // Cut at the first '=' only, so "--set=amount=0.8" yields option "--set" and value
            // "amount=0.8".
            value = option.fromFirstOccurrenceOf ("=", false, false);
            option = option.upToFirstOccurrenceOf ("=", false, false);

            if (! takesValue (option))
            {
                // Separates a known switch with a value from a misspelt option: "--quiet=1"
                // answers "--quiet takes no value", while "--quite=1" is an unknown option.
                const juce::StringArray switches { "--help", "--quiet", "--stopped" };
                error = switches.contains (option) ? option + " takes no value"
                                                   : "unknown option '" + option + "' (see --help)";
                break;
            }
        }
        else if (takesValue (option))
        {
            if (i + 1 >= arguments.size())
            {
                error = option + " needs a value (see --help)";
                break;
            }

            // The next argument is taken whatever it looks like, even with a leading '-', which is
            // what lets "--start -4" work.
            value = arguments[++i];
        }

        // Repeating an option that holds one value keeps the last one, while --set and --note add
        // up in the order given. The empty file name test has to come before the branches that
        // store those three paths, because an empty path is indistinguishable from an option that
        // was never given. A lone "-" is treated as a path.
        if (option == "--help" || option == "-h")
            options.showHelp = true;
        else if (option == "--quiet" || option == "-q")
            options.quiet = true;
        else if (option == "--stopped")
            options.playing = false;
        else if (option == "--input" || option == "-i")
            options.inputPath = value;
        else if (option == "--output" || option == "-o")
            options.outputPath = value;
        else if (option == "--plugin")
            options.pluginPath = value;
        else if ((option == "--preset" || option == "--save-preset" || option == "--sidechain") && value.isEmpty())
            error = option + " needs a file name";
        else if (option == "--sidechain")
            options.sidechainPath = value;
        else if (option == "--preset")
            options.presetPath = value;
        else if (option == "--save-preset")
            options.savePresetPath = value;
        else if (option == "--bpm")
        {
            if (auto bpm = numberInRange (option, value, kMinBpm, kMaxBpm, error))
                options.bpm = *bpm;
        }
        else if (option == "--start")
        {
            if (auto start = numberInRange (option, value, -kMaxAbsStartPpq, kMaxAbsStartPpq, error))
                options.startPpq = *start;
        }
        else if (option == "--block-size")
        {
            if (auto size = integerInRange (option, value, kMinBlockSize, kMaxBlockSize, error))
                options.blockSize = *size;
        }
        else if (option == "--sample-rate")
        {
            // Stored as an optional, without filling in a default, so that the check at the end
            // can tell whether the user asked for a rate at all. The same holds for --bars.
            options.sampleRate = numberInRange (option, value, kMinSampleRate, kMaxSampleRate, error);
        }
        else if (option == "--bars")
        {
            options.bars = integerInRange (option, value, kMinBars, kMaxBars, error);
        }
        else if (option == "--set")
        {
            if (auto setting = parseSetting (value, error))
                options.settings.push_back (*setting);
        }
        else if (option == "--note")
        {
            if (auto note = parseNote (value, error))
                options.notes.push_back (*note);
        }
        else if (option.startsWith ("-") && option.length() > 1)
            error = "unknown option '" + option + "' (see --help)";
        else
            positional.add (option);
    }

    // Help skips the checks on paths and combinations, but a malformed option after --help has
    // still been reported by the loop.
    if (! error.isEmpty() || options.showHelp)
        return result;

    // Positional arguments: INPUT [OUTPUT], for users who type "dune-render in.wav out.wav".
    for (const auto& path : positional)
    {
        // Each path fills the first role still free. After "--input a.wav", a plain "b.wav"
        // therefore becomes the output, and one more path is an error.
        if (path.isEmpty())
            error = "empty path argument";
        else if (options.inputPath.isEmpty())
            options.inputPath = path;
        else if (options.outputPath.isEmpty())
            options.outputPath = path;
        else
            error = "unexpected argument '" + path + "' (see --help)";

        if (! error.isEmpty())
            return result;
    }

    // Has to follow the positional arguments, since a plain "in.wav" also sets the input path.
    if (options.inputPath.isNotEmpty())
    {
        if (options.sampleRate.has_value())
            error = "--sample-rate applies only to the built-in signal; a file is rendered at its own rate";
        else if (options.bars.has_value())
            error = "--bars applies only to the built-in signal; a file is rendered for its whole length";
    }

    return result;
}

juce::String helpText()
{
    // The limits and defaults are typed into this text, so a change to the constants or defaults
    // in RenderOptions.h must be repeated here by hand. The raw string ends at the first closing
    // parenthesis followed by a double quote, so that pair cannot appear in the text.
    return juce::String (R"(Usage: dune-render [options] [INPUT.wav [OUTPUT.wav]]

Renders audio through a VST3 plug-in (by default the installed Dune) with a
simulated host transport, and prints a summary of what the plug-in did.
With no input file it renders a built-in test signal: a sustained chord,
4 bars at 128 bpm, and writes it only if --output is given.

Files:
  -i, --input PATH        WAV file to process (also the first plain argument)
  -o, --output PATH       WAV file to write (also the second plain argument);
                          default for an input file: INPUT-dune.wav beside it.
                          The input file is never overwritten.
      --plugin PATH       VST3 bundle to load (default: the first Dune.vst3 in
                          ~/.vst3, /usr/local/lib/vst3, /usr/lib/vst3;
                          on Windows in Common Files\VST3)

Transport:
      --bpm N             tempo in beats per minute, 20 to 999 (default 128)
      --start Q           start position in quarter notes (default 0)
      --stopped           transport stopped instead of playing

Plug-in:
      --set ID=VALUE      set a parameter before rendering (repeatable).
                          VALUE is a plain value in the parameter's own units:
                            amount=0.8 (a fraction; amount=80% also works)
                            output=-3 (dB), focusFreq=120 (Hz), offset=-5 (ms)
                            length=1/8 or length=2 (choice text or index)
                            invert=on (on/off, true/false, 1/0)
                          feel=Triplet, velocity=100%, audioTrigger=on,
                          triggerKey=Sidechain, threshold=-30 (dB),
                          holdOff=80 (ms)
                          Dune's identifiers: amount length attack hold curve
                          groove mix output focus focusFreq offset triggerMode
                          invert bypass delta autoGain feel velocity
                          audioTrigger triggerKey threshold holdOff
      --preset FILE       apply a preset file (.dunepreset) before the --set
                          options; a file Dune cannot use is an error
      --save-preset FILE  save the settings the render uses (after --preset and
                          --set) as a preset file; with no input file and no
                          --output, only the preset is written
      --sidechain FILE    feed a WAV file (mono or stereo, at the input's rate) to
                          the sidechain input, padded with silence or cut to the
                          input's length; without it the sidechain stays off
      --note T[:N[:V]]    send a MIDI note-on at T seconds, note N (default
                          60), velocity V 1-127 (default 100); repeatable.
                          Dune reacts to notes with --set triggerMode=MIDI.

Processing:
      --block-size N      samples per processing block, 1 to 65536 (default 512)
      --sample-rate HZ    rate of the built-in signal, 8000 to 384000 (default 48000)
      --bars N            length of the built-in signal in bars, 1 to 64 (default 4)

Other:
  -q, --quiet             print nothing but errors
  -h, --help              show this text

Exit status: 0 on success, 1 on a usage error, 2 when loading, reading,
rendering or writing fails. On any error nothing is written.
)");
}
} // namespace dune::render
