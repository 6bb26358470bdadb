#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace dune::render
{
/** The VST3 parameter ID that JUCE's VST3 wrapper gives a parameter with this string
    identifier: the identifier's 32-bit string hash with the top bit cleared (the wrapper's
    default, Studio One compatible, parameter IDs). */
juce::uint32 vst3ParameterIdFor (const juce::String& identifier) noexcept;

/** The hosted parameter the plug-in created with `identifier`. Hosted VST3 parameters are
    known to the host only by number, so the match is by the derived VST3 ID first and by
    display name second (ignoring case, spaces and punctuation: "focusFreq" finds
    "Focus Freq"). Null when nothing matches. */
juce::AudioProcessorParameter* findHostedParameter (juce::AudioProcessor& plugin, const juce::String& identifier);

/** The hosted parameter's VST3 ID, or nullopt if it is not a hosted VST3 parameter. */
std::optional<juce::uint32> hostedParameterId (const juce::AudioProcessorParameter& parameter);

/** Converts a plain value, written in the parameter's own units, to its normalised value:
    - choices: the choice text (any case) or its index; two-state parameters also take
      on/off, true/false, yes/no;
    - numbers: a plain value within the range the plug-in displays for 0 and 1, optionally
      followed by the unit ("-3 dB"). For a "%" parameter the plain value is a fraction
      (0.8) unless written with the sign ("80%").
    Returns nullopt and sets `error` to a one-line reason when the text does not fit. */
std::optional<float> normalisedValueFor (const juce::AudioProcessorParameter& parameter,
                                         const juce::String& valueText,
                                         juce::String& error);

/** Finds and converts every setting, then applies them all; applies nothing and returns a
    one-line error if any identifier is unknown or any value does not fit. */
juce::String applySettings (juce::AudioProcessor& plugin, const std::vector<ParameterSetting>& settings);
} // namespace dune::render
