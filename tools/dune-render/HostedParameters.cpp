/*
 * Turns identifiers and values typed by a user into changes on a hosted plug-in's parameters. A
 * setting is first matched to a parameter, by derived ID and then by display name, and its text is
 * then converted to the normalised 0 to 1 range. The conversion relies on what the plug-in itself
 * displays and parses, so no ranges or choice lists are kept here. All settings are converted
 * before the first one is applied, so an error leaves the plug-in as it was.
 */
#include "HostedParameters.h"

#include <cmath>

namespace dune::render
{
namespace
{
    juce::String simplifiedName (const juce::String& name)
    {
        return name.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789");
    }

    juce::String quoted (const juce::String& text)
    {
        return "'" + text + "'";
    }

    /** The leading number of a display text such as "-12.0 dB", if there is one. */
    std::optional<double> leadingNumber (const juce::String& text)
    {
        // The scan stops at the first character that cannot belong to a number: "-12.0 dB" leaves
        // "-12.0".
        const auto trimmed = text.trim();
        const auto numberPart = trimmed.initialSectionContainingOnly ("+-0123456789.eE");
        return parseNumber (numberPart);
    }

    // Tries the text as a displayed choice, then as an index, then as an on/off word. The caller
    // guarantees at least two steps; with one, lastIndex would be 0 and the divisions below would
    // fail.
    std::optional<float> discreteValue (const juce::AudioProcessorParameter& parameter,
                                        const juce::String& text, juce::String& error)
    {
        const auto numSteps = parameter.getNumSteps();
        const auto lastIndex = numSteps - 1;
        juce::StringArray choices;

        // Ask the plug-in for the text of each step at evenly spaced values: three steps are read
        // at 0, 0.5 and 1.
        for (int index = 0; index < numSteps; ++index)
            choices.add (parameter.getText (static_cast<float> (index) / static_cast<float> (lastIndex), 128));

        // Display text goes first, so for a parameter whose choices are themselves numbers, "2"
        // means the choice shown as 2 and not the index 2.
        auto index = choices.indexOf (text.trim(), true);

        if (index < 0)
            if (auto number = parseInteger (text); number.has_value() && *number >= 0 && *number <= lastIndex)
                index = *number;

        if (index < 0 && numSteps == 2)
        {
            const auto word = text.trim().toLowerCase();

            if (word == "on" || word == "true" || word == "yes")
                index = 1;
            else if (word == "off" || word == "false" || word == "no")
                index = 0;
        }

        if (index < 0)
        {
            error = quoted (text) + " is not one of " + choices.joinIntoString (", ")
                    + " (or an index 0-" + juce::String (lastIndex) + ")";
            return std::nullopt;
        }

        // The same spacing as used for the choices above: index 1 of 5 steps gives 1 / 4 = 0.25.
        return static_cast<float> (index) / static_cast<float> (lastIndex);
    }

    // Reads the number, checks it against the range the plug-in displays, and leaves the mapping
    // to a normalised value to the plug-in, since that mapping need not be linear.
    std::optional<float> continuousValue (const juce::AudioProcessorParameter& parameter,
                                          const juce::String& text, juce::String& error)
    {
        const auto unit = parameter.getLabel().trim();
        const auto isPercent = unit == "%";
        auto numberText = text.trim();
        bool writtenInDisplayUnit = false;

        // "-3 dB" becomes "-3". The flag matters only for percent parameters, where it tells "80%"
        // from the fraction 0.8.
        if (unit.isNotEmpty() && numberText.endsWithIgnoreCase (unit))
        {
            numberText = numberText.dropLastCharacters (unit.length()).trim();
            writtenInDisplayUnit = true;
        }

        const auto number = parseNumber (numberText);

        if (! number.has_value())
        {
            error = quoted (text) + " is not a number";
            return std::nullopt;
        }

        // The texts shown at both ends of the normalised range give the limits in display units.
        const auto low = leadingNumber (parameter.getText (0.0f, 128));
        const auto high = leadingNumber (parameter.getText (1.0f, 128));

        if (! low.has_value() || ! high.has_value() || *low >= *high)
        {
            // No numeric display: all that can be offered is the normalised value itself.
            if (*number < 0.0 || *number > 1.0)
            {
                error = quoted (text) + " is out of range (this parameter takes a normalised value from 0 to 1)";
                return std::nullopt;
            }

            return static_cast<float> (*number);
        }

        // Percent parameters display the plain fraction × 100; their plain value is the fraction.
        const auto displayScale = isPercent && ! writtenInDisplayUnit ? 100.0 : 1.0;
        // For a percent parameter "0.8" becomes 80, while "80%" is already 80 and keeps a scale of
        // 1.
        const auto displayValue = *number * displayScale;
        // A millionth of the range absorbs rounding at the ends: for -60 to 0 it is 0.00006.
        const auto tolerance = 1.0e-6 * (*high - *low);

        if (displayValue < *low - tolerance || displayValue > *high + tolerance)
        {
            // Dividing by the scale states the limits the way the user wrote the value: a percent
            // range of 0 to 100 reads "0 to 1" for a fraction and "0 to 100" after a "%".
            const auto shown = [&] (double v) { return compactNumber (v / displayScale); };
            error = quoted (text) + " is out of range (" + shown (*low) + " to " + shown (*high)
                    + (unit.isNotEmpty() && ! isPercent ? " " + unit : juce::String()) + ")";
            return std::nullopt;
        }

        // The plug-in's own text parser turns the display value into its normalised value,
        // with its own range, skew and step.
        const auto normalised = parameter.getValueForText (juce::String (displayValue, 9, false));

        // This test must precede the clamp, because a NaN fails both of jlimit's comparisons and
        // would pass through it.
        if (! std::isfinite (normalised))
        {
            error = quoted (text) + " was not accepted by the plug-in";
            return std::nullopt;
        }

        return juce::jlimit (0.0f, 1.0f, normalised);
    }
} // namespace

juce::uint32 vst3ParameterIdFor (const juce::String& identifier) noexcept
{
    // The hash is a signed int, so it is made unsigned before masking: a hash of -1 becomes
    // 0xffffffff and then 0x7fffffff.
    return static_cast<juce::uint32> (identifier.hashCode()) & 0x7fffffffu;
}

std::optional<juce::uint32> hostedParameterId (const juce::AudioProcessorParameter& parameter)
{
    const auto* withId = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter);

    if (withId == nullptr)
        return std::nullopt;

    const auto id = withId->getParameterID().trim();

    if (id.isEmpty() || ! id.containsOnly ("0123456789"))
        return std::nullopt;

    const auto value = id.getLargeIntValue();

    // Checked in 64 bits before narrowing; 4294967296 would otherwise wrap round to ID 0.
    if (value < 0 || value > 0xffffffffLL)
        return std::nullopt;

    return static_cast<juce::uint32> (value);
}

juce::AudioProcessorParameter* findHostedParameter (juce::AudioProcessor& plugin, const juce::String& identifier)
{
    if (identifier.trim().isEmpty())
        return nullptr;

    const auto wantedId = vst3ParameterIdFor (identifier);

    // All IDs are tried before any name, so an ID match wins even over a name match earlier in the
    // list. A parameter without an ID compares unequal and is passed over.
    for (auto* parameter : plugin.getParameters())
        if (hostedParameterId (*parameter) == wantedId)
            return parameter;

    const auto wantedName = simplifiedName (identifier);

    for (auto* parameter : plugin.getParameters())
        if (simplifiedName (parameter->getName (128)) == wantedName)
            return parameter;

    return nullptr;
}

std::optional<float> normalisedValueFor (const juce::AudioProcessorParameter& parameter,
                                         const juce::String& valueText,
                                         juce::String& error)
{
    const auto numSteps = parameter.getNumSteps();

    // The upper limit keeps parameters with very many steps from having a text built for each one;
    // they are read as numbers instead.
    if (parameter.isDiscrete() && numSteps >= 2 && numSteps <= 1024)
        return discreteValue (parameter, valueText, error);

    return continuousValue (parameter, valueText, error);
}

juce::String applySettings (juce::AudioProcessor& plugin, const std::vector<ParameterSetting>& settings)
{
    // Changes are only collected here, so that a bad setting late in the list returns before
    // anything was touched.
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> changes;

    for (const auto& setting : settings)
    {
        auto* parameter = findHostedParameter (plugin, setting.identifier);

        if (parameter == nullptr)
            return "unknown parameter identifier " + quoted (setting.identifier) + " (see --help for Dune's identifiers)";

        juce::String reason;
        const auto value = normalisedValueFor (*parameter, setting.valueText, reason);

        if (! value.has_value())
            return setting.identifier + ": " + reason;

        changes.emplace_back (parameter, *value);
    }

    // Applied in the order given, so the last of two settings for one parameter wins. The gesture
    // calls mark each change as one complete edit.
    for (const auto& [parameter, value] : changes)
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    return {};
}
} // namespace dune::render
