/*
 * Builds the host's parameters from kParameterTable and turns their live values into a
 * ParamSnapshot. createParameterLayout makes one JUCE parameter per row, and fromTree later finds
 * each value by the same row id, so the tree has to be built from that layout for the pointers to
 * be filled. readParamSnapshot then reads through those pointers without touching the tree,
 * strings or locks, and converts indices and switches to what the engine takes.
 */
#include "Parameters.h"

#include <cmath>

namespace dune
{
namespace
{
    juce::StringArray namesOf (ChoiceList choices)
    {
        return juce::StringArray (choices.names, choices.count);
    }

    juce::String percentText (float value, int)
    {
        return juce::String (juce::roundToInt (value * 100.0f)) + " %";
    }

    // Inverse of percentText: getFloatValue reads the leading number and ignores the rest, so "35
    // %" gives 0.35. Text without a number gives 0.
    float percentFromText (const juce::String& text)
    {
        return text.getFloatValue() * 0.01f;
    }

    juce::AudioParameterFloatAttributes attributesFor (const ParamRow& row)
    {
        const auto attributes = juce::AudioParameterFloatAttributes().withLabel (row.unit);

        switch (row.text)
        {
            case ValueText::percent:
                // Percent brings its own parser because its text shows a hundred times the value.
                // The other units show the value itself, which JUCE's default text reading already
                // handles.
                return attributes.withStringFromValueFunction (percentText).withValueFromStringFunction (percentFromText);
            case ValueText::decibels:
                return attributes.withStringFromValueFunction ([] (float value, int) { return juce::String (value, 1) + " dB"; });
            case ValueText::milliseconds:
                return attributes.withStringFromValueFunction ([] (float value, int) { return juce::String (value, 1) + " ms"; });
            case ValueText::hertz:
                return attributes.withStringFromValueFunction ([] (float value, int) { return juce::String (juce::roundToInt (value)) + " Hz"; });
            case ValueText::none:
                break;
        }

        return attributes;
    }

    juce::NormalisableRange<float> rangeFor (const ParamRow& row)
    {
        juce::NormalisableRange<float> range (row.minimum, row.maximum, row.step);

        // Zero means a linear range, so a row cannot ask for a skew centred on 0. Otherwise
        // skewCentre lands at the middle of the control's travel and must lie strictly between
        // minimum and maximum.
        if (row.skewCentre != 0.0f)
            range.setSkewForCentre (row.skewCentre);

        return range;
    }

    std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParamRow& row)
    {
        const juce::ParameterID id { row.id, 1 };

        switch (row.kind)
        {
            case ParamKind::choice:
                // The table keeps defaults as floats: here the value is the index of the default
                // choice, for a toggle 0.5 and above means on.
                return std::make_unique<juce::AudioParameterChoice> (id, row.name, namesOf (row.choices), (int) row.defaultValue);
            case ParamKind::toggle:
                return std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue >= 0.5f);
            case ParamKind::number:
                break;
        }

        return std::make_unique<juce::AudioParameterFloat> (id, row.name, rangeFor (row), row.defaultValue, attributesFor (row));
    }

    /** Loads a raw value once; the parameter's default replaces a missing or non-finite one. */
    float load (const ParamPointers& pointers, Param p) noexcept
    {
        const auto* raw = pointers[p];

        if (raw == nullptr)
            return defaultOf (p);

        const auto value = raw->load (std::memory_order_relaxed);
        return std::isfinite (value) ? value : defaultOf (p);
    }

    /** Truncates toward zero after bounding the value so that the conversion is defined. */
    int32_t truncateIndex (float value) noexcept
    {
        // 2.9 becomes 2 and -0.5 becomes 0. jlimit lets NaN through, so callers pass values that
        // load has already filtered.
        return static_cast<int32_t> (juce::jlimit (-1.0e6f, 1.0e6f, value));
    }
} // namespace

const juce::StringArray& lengthChoiceNames()
{
    static const juce::StringArray names = namesOf (rowOf (Param::length).choices);
    return names;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : kParameterTable)
        layout.add (createParameter (row));

    return layout;
}

ParamPointers ParamPointers::fromTree (juce::AudioProcessorValueTreeState& tree)
{
    ParamPointers pointers;

    // Slots are indexed by the enum value, not by the row's position. An id the tree lacks leaves
    // a null slot, which load answers with the default. The tree owns the atomics, so the pointers
    // must not outlive it.
    for (const auto& row : kParameterTable)
        pointers.raw[static_cast<std::size_t> (row.param)] = tree.getRawParameterValue (row.id);

    return pointers;
}

// Each parameter is loaded separately with relaxed order, so a snapshot taken during a change can
// mix old and new values.
ParamSnapshot readParamSnapshot (const ParamPointers& p) noexcept
{
    ParamSnapshot s;

    s.amount = load (p, Param::amount);

    // Clamping keeps the lookup inside kLengthBeats whatever the raw value holds: -3 picks the
    // first entry, an index past the end the last.
    const auto lengthIndex = juce::jlimit (0, (int) kLengthBeats.size() - 1, (int) truncateIndex (load (p, Param::length)));
    s.lengthBeats = kLengthBeats[(size_t) lengthIndex];

    const auto feelIndex = juce::jlimit (0, (int) kFeelFactors.size() - 1, (int) truncateIndex (load (p, Param::feel)));
    s.feelFactor = kFeelFactors[(size_t) feelIndex];

    s.attack      = load (p, Param::attack);
    s.hold        = load (p, Param::hold);
    s.curve       = load (p, Param::curve);
    s.groove      = load (p, Param::groove);
    s.mix         = load (p, Param::mix);
    s.outputDb    = load (p, Param::output);
    s.focus       = load (p, Param::focus);
    s.focusFreq   = load (p, Param::focusFreq);
    s.offsetMs    = load (p, Param::offset);
    s.triggerMode = truncateIndex (load (p, Param::triggerMode));
    s.invert      = load (p, Param::invert) >= 0.5f;
    s.velocity    = load (p, Param::velocity);
    s.audioTrigger = load (p, Param::audioTrigger) >= 0.5f;
    s.triggerKey  = truncateIndex (load (p, Param::triggerKey));
    s.thresholdDb = load (p, Param::threshold);
    s.holdOffMs   = load (p, Param::holdOff);
    return s;
}
} // namespace dune
