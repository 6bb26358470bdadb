/*
 * Tests the command-line parser directly, without starting the executable or loading a plug-in.
 * parseRenderOptions takes the arguments as a StringArray and returns the options together with an
 * error text, and ok() tells whether they can be used. The tests go from defaults through full
 * command lines to a table of rejected ones. The number helpers are tested last.
 */
#include "RenderOptions.h"

#include <gtest/gtest.h>

using dune::render::parseRenderOptions;

namespace
{
juce::StringArray args (std::initializer_list<const char*> list)
{
    juce::StringArray result;

    for (auto* item : list)
        result.add (item);

    return result;
}
} // namespace

TEST (RenderOptions, noArgumentsRenderTheBuiltInSignalWithDefaults)
{
    const auto parsed = parseRenderOptions ({});
    ASSERT_TRUE (parsed.ok()) << parsed.error;
    const auto& o = parsed.options;

    EXPECT_TRUE (o.inputPath.isEmpty());
    EXPECT_TRUE (o.outputPath.isEmpty());
    EXPECT_TRUE (o.pluginPath.isEmpty());
    EXPECT_EQ (o.bpm, 128.0);
    EXPECT_EQ (o.startPpq, 0.0);
    EXPECT_TRUE (o.playing);
    EXPECT_EQ (o.blockSize, 512);
    // No value, rather than a default number, means the option was not given. Giving a sample rate
    // or bar count together with an input file is an error, as the last rows of the table below
    // show.
    EXPECT_FALSE (o.sampleRate.has_value());
    EXPECT_FALSE (o.bars.has_value());
    EXPECT_TRUE (o.settings.empty());
    EXPECT_TRUE (o.notes.empty());
}

TEST (RenderOptions, everyOptionInBothSpellings)
{
    // Mixes "--name value" with "--name=value". "--set=length=1/8" has two equals signs: the first
    // ends the option name, the second splits identifier from value.
    const auto parsed = parseRenderOptions (args ({ "--bpm", "96.5", "--start=-2.25", "--stopped", "--block-size", "64",
                                                    "--sample-rate=44100", "--bars", "8", "--plugin", "/x/Other.vst3",
                                                    "-o", "out.wav", "--set", "amount=0.8", "--set=length=1/8",
                                                    "--note", "0.5", "--note", "1.25:64", "--note=2:36:127", "-q" }));
    ASSERT_TRUE (parsed.ok()) << parsed.error;
    const auto& o = parsed.options;

    EXPECT_EQ (o.bpm, 96.5);
    EXPECT_EQ (o.startPpq, -2.25);
    EXPECT_FALSE (o.playing);
    EXPECT_EQ (o.blockSize, 64);
    EXPECT_EQ (o.sampleRate, 44100.0);
    EXPECT_EQ (o.bars, 8);
    EXPECT_EQ (o.pluginPath, "/x/Other.vst3");
    EXPECT_EQ (o.outputPath, "out.wav");
    EXPECT_TRUE (o.quiet);

    ASSERT_EQ (o.settings.size(), 2u);
    EXPECT_EQ (o.settings[0].identifier, "amount");
    // Values stay text here, since "1/8" is not a number and its meaning depends on the parameter.
    EXPECT_EQ (o.settings[0].valueText, "0.8");
    EXPECT_EQ (o.settings[1].identifier, "length");
    EXPECT_EQ (o.settings[1].valueText, "1/8");

    ASSERT_EQ (o.notes.size(), 3u);
    // A note is seconds[:number[:velocity]]. "0.5" takes the defaults 60 and 100, "1.25:64" sets
    // the number, and "2:36:127" sets all three.
    EXPECT_EQ (o.notes[0].seconds, 0.5);
    EXPECT_EQ (o.notes[0].noteNumber, 60);
    EXPECT_EQ (o.notes[0].velocity, 100);
    EXPECT_EQ (o.notes[1].noteNumber, 64);
    EXPECT_EQ (o.notes[2].seconds, 2.0);
    EXPECT_EQ (o.notes[2].noteNumber, 36);
    EXPECT_EQ (o.notes[2].velocity, 127);
}

TEST (RenderOptions, plainArgumentsAreInputThenOutput)
{
    const auto parsed = parseRenderOptions (args ({ "in.wav", "out.wav" }));
    ASSERT_TRUE (parsed.ok()) << parsed.error;
    EXPECT_EQ (parsed.options.inputPath, "in.wav");
    EXPECT_EQ (parsed.options.outputPath, "out.wav");

    // There are two places for plain arguments, so a third is an error and not ignored.
    EXPECT_FALSE (parseRenderOptions (args ({ "a.wav", "b.wav", "c.wav" })).ok());
}

TEST (RenderOptions, helpStopsParsingWithoutErrors)
{
    // 5 is below the 20 bpm minimum, yet showHelp must be set all the same.
    const auto parsed = parseRenderOptions (args ({ "--help", "--bpm", "5" }));
    EXPECT_TRUE (parsed.options.showHelp);
    EXPECT_TRUE (dune::render::helpText().contains ("--set ID=VALUE"));
}

struct BadArguments
{
    std::vector<const char*> arguments;
    const char* errorMentions;
};

// Turns each row of the table into a test of its own, so one failing row does not hide the others.
class RenderOptionsRejects : public ::testing::TestWithParam<BadArguments> {};

TEST_P (RenderOptionsRejects, withAOneLineError)
{
    juce::StringArray arguments;

    for (auto* a : GetParam().arguments)
        arguments.add (a);

    const auto parsed = parseRenderOptions (arguments);
    EXPECT_FALSE (parsed.ok());
    EXPECT_TRUE (parsed.error.contains (GetParam().errorMentions)) << parsed.error;
    // The tool promises one-line errors, so the parser's text must not contain a line break.
    EXPECT_FALSE (parsed.error.containsAnyOf ("\r\n"));
}

// "nan" and "inf" are refused although C's number parsing accepts them. Note number 128 is one
// above the MIDI range, and velocity 0 is refused because MIDI reads such a note-on as a note-off.
INSTANTIATE_TEST_SUITE_P (Table, RenderOptionsRejects, ::testing::Values (
    BadArguments { { "--frobnicate" }, "unknown option" },
    BadArguments { { "--bpm" }, "needs a value" },
    BadArguments { { "--bpm", "abc" }, "--bpm" },
    BadArguments { { "--bpm", "0" }, "20 to 999" },
    BadArguments { { "--bpm", "nan" }, "--bpm" },
    BadArguments { { "--bpm", "120x" }, "--bpm" },
    BadArguments { { "--start", "inf" }, "--start" },
    BadArguments { { "--block-size", "0" }, "1 to 65536" },
    BadArguments { { "--block-size", "12.5" }, "whole number" },
    BadArguments { { "--sample-rate", "1000" }, "8000 to 384000" },
    BadArguments { { "--bars", "100" }, "1 to 64" },
    BadArguments { { "--set", "amount" }, "identifier=value" },
    BadArguments { { "--set", "=0.5" }, "identifier=value" },
    BadArguments { { "--set", "amount=" }, "identifier=value" },
    BadArguments { { "--note", "-1" }, "--note" },
    BadArguments { { "--note", "1:128" }, "--note" },
    BadArguments { { "--note", "1:60:0" }, "velocity 1-127" },
    BadArguments { { "--note", "1:2:3:4" }, "--note" },
    BadArguments { { "--quiet=yes" }, "takes no value" },
    BadArguments { { "-i", "in.wav", "--sample-rate", "44100" }, "built-in signal" },
    BadArguments { { "in.wav", "--bars", "2" }, "built-in signal" }));

TEST (RenderOptions, numbersMustBeWholeAndFinite)
{
    using dune::render::parseNumber;
    using dune::render::parseInteger;

    EXPECT_EQ (parseNumber ("-3"), -3.0);
    // Spaces around the number are allowed, but text after it, as in "3 dB", is not.
    EXPECT_EQ (parseNumber (" 0.25 "), 0.25);
    EXPECT_FALSE (parseNumber ("").has_value());
    // 1e999 is too large for a double and would become infinity.
    EXPECT_FALSE (parseNumber ("1e999").has_value());
    EXPECT_FALSE (parseNumber ("-inf").has_value());
    EXPECT_FALSE (parseNumber ("3 dB").has_value());

    EXPECT_EQ (parseInteger ("42"), 42);
    EXPECT_FALSE (parseInteger ("4.0").has_value());
    // Above 2,147,483,647, the largest 32-bit int, so it must give no value instead of wrapping.
    EXPECT_FALSE (parseInteger ("99999999999").has_value());

    EXPECT_EQ (dune::render::compactNumber (128.0, 2), "128");
    EXPECT_EQ (dune::render::compactNumber (-12.25), "-12.25");
    // Rounds to zero at two decimals, and the minus sign must go too, so that "-0" is not shown.
    EXPECT_EQ (dune::render::compactNumber (-0.0001, 2), "0");
}
