/*
 * Checks the parameters at two levels: as the host sees them, with names, texts, order and ranges,
 * and as raw atomic floats that readParamSnapshot() turns into settings. The first group asks a
 * real DuneProcessor and converts between plain and normalised values. The second group fills
 * RawValues by hand, so it can supply NaN, infinities and out-of-range numbers without going
 * through the parameter objects.
 */
#include "plugin/DuneProcessor.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// defaultValue and sampleValue are in plain units, not normalised; sampleText is what the
// parameter should display for sampleValue. Choices and switches use their index, so a length of 1
// shows as 1/16.
struct ParameterCase
{
    const char* id;
    const char* name;
    float defaultValue;
    float sampleValue;
    const char* sampleText;
};

class ParameterTable : public ::testing::TestWithParam<ParameterCase> {};

TEST_P (ParameterTable, hasItsNameDefaultAndValueText)
{
    const auto c = GetParam();
    dune::DuneProcessor processor;
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.parameterTree.getParameter (c.id));
    // A missing ID must end the test here, because the lines below dereference the pointer.
    ASSERT_NE (parameter, nullptr) << c.id;

    EXPECT_EQ (parameter->getName (64), c.name);
    // JUCE reports the default in the range 0 to 1, so it is converted back to plain units before
    // comparing.
    EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), c.defaultValue) << c.id;
    EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (c.sampleValue), 64), c.sampleText) << c.id;
    EXPECT_EQ (parameter->getVersionHint(), 1);
}

INSTANTIATE_TEST_SUITE_P (Table, ParameterTable, ::testing::Values (
    ParameterCase { "amount", "Amount", 0.5f, 0.125f, "12 %" }, // ties to even
    ParameterCase { "length", "Length", 3.0f, 1.0f, "1/16" },
    ParameterCase { "attack", "Attack", 0.1f, 0.5f, "50 %" },
    ParameterCase { "hold", "Hold", 0.0f, 0.375f, "38 %" },
    ParameterCase { "curve", "Curve", 0.5f, 1.0f, "100 %" },
    ParameterCase { "groove", "Groove", 0.0f, -0.12f, "-12 %" },
    ParameterCase { "mix", "Mix", 1.0f, 0.0f, "0 %" },
    ParameterCase { "output", "Output", 0.0f, -1.0f, "-1.0 dB" },
    ParameterCase { "focus", "Focus", 0.0f, 0.25f, "25 %" },
    ParameterCase { "focusFreq", "Focus Freq", 140.0f, 139.6f, "140 Hz" },
    ParameterCase { "offset", "Offset", 0.0f, -12.5f, "-12.5 ms" },
    ParameterCase { "triggerMode", "Trigger", 0.0f, 1.0f, "MIDI" },
    ParameterCase { "invert", "Invert", 0.0f, 1.0f, "On" },
    ParameterCase { "bypass", "Bypass", 0.0f, 0.0f, "Off" },
    ParameterCase { "delta", "Delta", 0.0f, 1.0f, "On" },
    ParameterCase { "autoGain", "Auto-Gain", 0.0f, 0.0f, "Off" },
    ParameterCase { "feel", "Feel", 0.0f, 1.0f, "Triplet" },
    ParameterCase { "velocity", "Velocity", 0.0f, 0.75f, "75 %" },
    ParameterCase { "audioTrigger", "Audio Trigger", 0.0f, 1.0f, "On" },
    ParameterCase { "triggerKey", "Key", 0.0f, 1.0f, "Input" },
    ParameterCase { "threshold", "Threshold", -24.0f, -6.5f, "-6.5 dB" },
    ParameterCase { "holdOff", "Hold-off", 50.0f, 120.0f, "120.0 ms" }),
    [] (const auto& info) { return std::string (info.param.id); });

TEST (Parameters, hostOrderRangesAndSkew)
{
    dune::DuneProcessor processor;
    const auto& parameters = processor.getParameters();
    // The loop below indexes kParameterIds by host position, so a wrong count has to stop the test
    // first.
    ASSERT_EQ (parameters.size(), (int) dune::kNumParameters);

    // The position in the host's list matters as well as the ID: entry i has to match
    // kParameterIds[i].
    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i])->paramID,
                   dune::kParameterIds[(size_t) i]);

    auto* focusFreq = processor.parameterTree.getParameter ("focusFreq");
    EXPECT_NEAR (focusFreq->convertFrom0to1 (0.5f), 140.0f, 0.01f) << "140 Hz at the middle of the knob";
    // The skew puts 140 Hz at the knob's middle: 0.5 to the power 1/0.4023 is about 0.179, so 140
    // Hz lies roughly 18 % of the way up the linear range.
    EXPECT_NEAR (processor.parameterTree.getParameterRange ("focusFreq").skew, 0.4023f, 1.0e-4f);
    EXPECT_FLOAT_EQ (processor.parameterTree.getParameterRange ("output").interval, 0.1f);
    EXPECT_FLOAT_EQ (processor.parameterTree.getParameterRange ("offset").interval, 0.1f);
    EXPECT_FLOAT_EQ (processor.parameterTree.getParameterRange ("groove").start, -0.5f);
    // A length value is an index into this list, so reordering it would change what stored values
    // mean. The default, 3, is 1/4.
    EXPECT_EQ (dune::lengthChoiceNames(), juce::StringArray ({ "1/32", "1/16", "1/8", "1/4", "1/2" }));
}

TEST (Parameters, percentTextBoxesTakePlainNumbers)
{
    dune::DuneProcessor processor;
    auto* amount = processor.parameterTree.getParameter ("amount");
    auto* groove = processor.parameterTree.getParameter ("groove");
    // getValueForText() returns a normalised value, hence the conversion. The typed 35 has to be
    // read as a percentage and become 0.35, with or without the sign.
    EXPECT_NEAR (amount->convertFrom0to1 (amount->getValueForText ("35")), 0.35f, 1.0e-6f);
    // Here normalised and plain values differ: the range starts at -0.5, so -0.2 is not stored as
    // -0.2.
    EXPECT_NEAR (groove->convertFrom0to1 (groove->getValueForText ("-20")), -0.2f, 1.0e-6f);
    EXPECT_NEAR (amount->convertFrom0to1 (amount->getValueForText ("35 %")), 0.35f, 1.0e-6f);
}

// ---------------------------------------------------------------------------------------------

/** A raw value per parameter, at its default, and the pointers the snapshot reads them through. */
struct RawValues
{
    std::array<std::atomic<float>, dune::kNumParameters> values;
    // These point into values of the same object. The atomics make the struct non-copyable, so a
    // copy can never end up pointing at another object's values.
    dune::ParamPointers pointers;

    RawValues()
    {
        for (const auto& row : dune::kParameterTable)
        {
            // Both the value and its pointer are placed by the row's param, so the row order of
            // the table does not matter.
            auto& value = (*this)[row.param];
            value = row.defaultValue;
            pointers.raw[(size_t) row.param] = &value;
        }
    }

    std::atomic<float>& operator[] (dune::Param p) { return values[(size_t) p]; }
};

TEST (ParamSnapshot, lengthIndexIsTruncatedAndClamped)
{
    // The fraction is dropped before the lookup: 4.9 becomes index 4, or 2 beats, and -0.3 becomes
    // index 0, or 0.125. The finite 1.0e30 is held to the last entry, while NaN and -inf give the
    // default quarter note, 1 beat.
    for (const auto [raw, beats] : { std::pair { 4.9f, 2.0f }, { -0.3f, 0.125f }, { nan, 1.0f }, { 2.7f, 0.5f },
                                     { 1.0e30f, 2.0f }, { -inf, 1.0f } })
    {
        RawValues raw_values;
        raw_values[dune::Param::length] = raw;
        EXPECT_EQ (dune::readParamSnapshot (raw_values.pointers).lengthBeats, beats) << "raw " << raw;
    }
}

TEST (ParamSnapshot, feelIndexStretchesTheLengthAndIsClamped)
{
    // Index 0 leaves the length alone, 1 multiplies it by 2/3 and 2 by 1.5. 1.9 truncates to 1, 7
    // is held to 2 and -2 to 0; NaN gives the default, 0.
    for (const auto [raw, factor] : { std::pair { 0.0f, 1.0f }, { 1.0f, 2.0f / 3.0f }, { 2.0f, 1.5f }, { 1.9f, 2.0f / 3.0f },
                                     { 7.0f, 1.5f }, { -2.0f, 1.0f }, { nan, 1.0f } })
    {
        RawValues raw_values;
        raw_values[dune::Param::feel] = raw;
        raw_values[dune::Param::length] = 2.0f; // 1/8
        const auto s = dune::readParamSnapshot (raw_values.pointers);
        EXPECT_EQ (s.feelFactor, factor) << "raw " << raw;
        // Halving a float is exact here, so equality needs no tolerance. With a raw feel of 2, an
        // eighth note of 0.5 beats becomes 0.75.
        EXPECT_EQ (s.cycleBeats(), 0.5f * factor) << "raw " << raw;
    }
}

TEST (ParamSnapshot, nonFiniteOrMissingValuesTakeTheDefaults)
{
    RawValues raw;
    for (auto& v : raw.values)
        v = nan;
    // Rounding would turn this into 1, the MIDI mode, so a result of 0 proves truncation.
    raw[dune::Param::triggerMode] = 0.99f; // truncates to Host Sync

    const auto s = dune::readParamSnapshot (raw.pointers);
    const dune::ParamSnapshot defaults;
    EXPECT_EQ (s.amount, 0.5f);
    EXPECT_EQ (s.attack, defaults.attack);
    EXPECT_EQ (s.curve, defaults.curve);
    EXPECT_EQ (s.mix, defaults.mix);
    EXPECT_EQ (s.focusFreq, 140.0f);
    EXPECT_EQ (s.triggerMode, 0);
    EXPECT_FALSE (s.invert);

    // With no parameters attached at all, the snapshot still has to be usable and hold the
    // defaults.
    const auto fromNothing = dune::readParamSnapshot (dune::ParamPointers {});
    EXPECT_EQ (fromNothing.amount, defaults.amount);
    EXPECT_EQ (fromNothing.lengthBeats, 1.0f);
    EXPECT_FALSE (dune::readSwitch (nullptr));

    raw[dune::Param::bypass] = nan;
    EXPECT_FALSE (dune::readSwitch (raw.pointers[dune::Param::bypass]));
    // Switches use a threshold where choices truncate: 0.5 already counts as on, and NaN counts as
    // off.
    raw[dune::Param::bypass] = 0.5f;
    EXPECT_TRUE (dune::readSwitch (raw.pointers[dune::Param::bypass]));
}

TEST (ParamSnapshot, valuesAreNotClampedHere)
{
    // Only non-finite values and choice indexes are repaired in the snapshot. A finite amount of 7
    // passes through, so code that reads the snapshot cannot rely on amount staying between 0 and
    // 1.
    RawValues raw;
    raw[dune::Param::amount] = 7.0f;
    raw[dune::Param::triggerMode] = 1.0f;
    raw[dune::Param::invert] = 1.0f;
    const auto s = dune::readParamSnapshot (raw.pointers);
    EXPECT_EQ (s.amount, 7.0f);
    EXPECT_EQ (s.triggerMode, 1);
    EXPECT_TRUE (s.invert);
}
} // namespace
