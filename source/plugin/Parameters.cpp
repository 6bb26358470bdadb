#include "Parameters.h"

#include <cmath>

namespace dune
{
namespace
{
    const juce::StringArray lengthChoices { "1/32", "1/16", "1/8", "1/4", "1/2" };
    const juce::StringArray triggerChoices { "Host Sync", "MIDI" };

    juce::String percentText (float value, int)
    {
        return juce::String (juce::roundToInt (value * 100.0f)) + " %";
    }

    float percentFromText (const juce::String& text)
    {
        return text.getFloatValue() * 0.01f;
    }

    juce::AudioParameterFloatAttributes percentAttributes()
    {
        return juce::AudioParameterFloatAttributes()
            .withLabel ("%")
            .withStringFromValueFunction (percentText)
            .withValueFromStringFunction (percentFromText);
    }

    // Groove is bipolar but shares the percent display and parsing rules.
    juce::AudioParameterFloatAttributes grooveAttributes()
    {
        return percentAttributes();
    }

    juce::AudioParameterFloatAttributes dbAttributes()
    {
        return juce::AudioParameterFloatAttributes()
            .withLabel ("dB")
            .withStringFromValueFunction ([] (float value, int) { return juce::String (value, 1) + " dB"; });
    }

    juce::AudioParameterFloatAttributes msAttributes()
    {
        return juce::AudioParameterFloatAttributes()
            .withLabel ("ms")
            .withStringFromValueFunction ([] (float value, int) { return juce::String (value, 1) + " ms"; });
    }

    juce::AudioParameterFloatAttributes hzAttributes()
    {
        return juce::AudioParameterFloatAttributes()
            .withLabel ("Hz")
            .withStringFromValueFunction ([] (float value, int) { return juce::String (juce::roundToInt (value)) + " Hz"; });
    }

    juce::ParameterID idFor (const char* identifier)
    {
        return juce::ParameterID { identifier, 1 };
    }

    std::unique_ptr<juce::AudioParameterFloat> unitFloat (const char* identifier, const char* name, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (idFor (identifier), name,
                                                            juce::NormalisableRange<float> (0.0f, 1.0f),
                                                            defaultValue, percentAttributes());
    }

    /** Loads a raw value once; the fallback replaces a missing or non-finite one. */
    float load (const std::atomic<float>* raw, float fallback) noexcept
    {
        if (raw == nullptr)
            return fallback;

        const auto value = raw->load (std::memory_order_relaxed);
        return std::isfinite (value) ? value : fallback;
    }

    /** Truncates toward zero after bounding the value so that the conversion is defined. */
    int32_t truncateIndex (float value) noexcept
    {
        return static_cast<int32_t> (juce::jlimit (-1.0e6f, 1.0e6f, value));
    }
} // namespace

const std::array<const char*, 16>& allParameterIds()
{
    static const std::array<const char*, 16> ids {
        ParamIds::amount, ParamIds::length, ParamIds::attack, ParamIds::hold,
        ParamIds::curve, ParamIds::groove, ParamIds::mix, ParamIds::output,
        ParamIds::focus, ParamIds::focusFreq, ParamIds::offset, ParamIds::triggerMode,
        ParamIds::invert, ParamIds::bypass, ParamIds::delta, ParamIds::autoGain
    };
    return ids;
}

const juce::StringArray& lengthChoiceNames()      { return lengthChoices; }
const juce::StringArray& triggerModeChoiceNames() { return triggerChoices; }

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using juce::NormalisableRange;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (unitFloat (ParamIds::amount, "Amount", 0.5f));
    layout.add (std::make_unique<juce::AudioParameterChoice> (idFor (ParamIds::length), "Length",
                                                              lengthChoices, kDefaultLengthIndex));
    layout.add (unitFloat (ParamIds::attack, "Attack", 0.1f));
    layout.add (unitFloat (ParamIds::hold, "Hold", 0.0f));
    layout.add (unitFloat (ParamIds::curve, "Curve", 0.5f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (idFor (ParamIds::groove), "Groove",
                                                             NormalisableRange<float> (-0.5f, 0.5f),
                                                             0.0f, grooveAttributes()));
    layout.add (unitFloat (ParamIds::mix, "Mix", 1.0f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (idFor (ParamIds::output), "Output",
                                                             NormalisableRange<float> (-12.0f, 12.0f, 0.1f),
                                                             0.0f, dbAttributes()));
    layout.add (unitFloat (ParamIds::focus, "Focus", 0.0f));

    NormalisableRange<float> focusRange (40.0f, 600.0f);
    focusRange.setSkewForCentre (140.0f); // 140 Hz sits at the middle of the knob
    layout.add (std::make_unique<juce::AudioParameterFloat> (idFor (ParamIds::focusFreq), "Focus Freq",
                                                             focusRange, 140.0f, hzAttributes()));

    layout.add (std::make_unique<juce::AudioParameterFloat> (idFor (ParamIds::offset), "Offset",
                                                             NormalisableRange<float> (-50.0f, 50.0f, 0.1f),
                                                             0.0f, msAttributes()));
    layout.add (std::make_unique<juce::AudioParameterChoice> (idFor (ParamIds::triggerMode), "Trigger",
                                                              triggerChoices, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (idFor (ParamIds::invert), "Invert", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (idFor (ParamIds::bypass), "Bypass", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (idFor (ParamIds::delta), "Delta", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (idFor (ParamIds::autoGain), "Auto-Gain", false));

    return layout;
}

ParamPointers ParamPointers::fromTree (juce::AudioProcessorValueTreeState& tree)
{
    ParamPointers p;
    p.amount      = tree.getRawParameterValue (ParamIds::amount);
    p.length      = tree.getRawParameterValue (ParamIds::length);
    p.attack      = tree.getRawParameterValue (ParamIds::attack);
    p.hold        = tree.getRawParameterValue (ParamIds::hold);
    p.curve       = tree.getRawParameterValue (ParamIds::curve);
    p.groove      = tree.getRawParameterValue (ParamIds::groove);
    p.mix         = tree.getRawParameterValue (ParamIds::mix);
    p.output      = tree.getRawParameterValue (ParamIds::output);
    p.focus       = tree.getRawParameterValue (ParamIds::focus);
    p.focusFreq   = tree.getRawParameterValue (ParamIds::focusFreq);
    p.offset      = tree.getRawParameterValue (ParamIds::offset);
    p.triggerMode = tree.getRawParameterValue (ParamIds::triggerMode);
    p.invert      = tree.getRawParameterValue (ParamIds::invert);
    p.bypass      = tree.getRawParameterValue (ParamIds::bypass);
    p.delta       = tree.getRawParameterValue (ParamIds::delta);
    p.autoGain    = tree.getRawParameterValue (ParamIds::autoGain);
    return p;
}

ParamSnapshot readParamSnapshot (const ParamPointers& p) noexcept
{
    const ParamSnapshot defaults;
    ParamSnapshot s;

    s.amount = load (p.amount, defaults.amount);

    const auto lengthIndex = juce::jlimit (0, (int) kLengthBeats.size() - 1,
                                           (int) truncateIndex (load (p.length, (float) kDefaultLengthIndex)));
    s.lengthBeats = kLengthBeats[(size_t) lengthIndex];

    s.attack      = load (p.attack, defaults.attack);
    s.hold        = load (p.hold, defaults.hold);
    s.curve       = load (p.curve, defaults.curve);
    s.groove      = load (p.groove, defaults.groove);
    s.mix         = load (p.mix, defaults.mix);
    s.outputDb    = load (p.output, defaults.outputDb);
    s.focus       = load (p.focus, defaults.focus);
    s.focusFreq   = load (p.focusFreq, defaults.focusFreq);
    s.offsetMs    = load (p.offset, defaults.offsetMs);
    s.triggerMode = truncateIndex (load (p.triggerMode, (float) defaults.triggerMode));
    s.invert      = load (p.invert, 0.0f) >= 0.5f;
    return s;
}
} // namespace dune
