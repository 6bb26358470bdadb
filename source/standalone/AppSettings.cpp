/*
 * Converts the app's settings to and from a JUCE property set. Both directions use the same keys,
 * so renaming one abandons the value users have already saved under it.
 */
#include "AppSettings.h"

#include "Transport.h"

#include <cmath>

namespace dune::standalone
{
namespace keys
{
constexpr const char* tempo = "transportTempo";
constexpr const char* source = "transportSource";
constexpr const char* filePath = "sourceFile";
constexpr const char* loop = "sourceFileLoops";
} // namespace keys

AppSettings AppSettings::load (const juce::PropertySet& properties)
{
    AppSettings settings;
    const auto tempoText = properties.getValue (keys::tempo).trim();

    // Checking the characters first keeps text such as "abc" from being read as 0 and clamped to
    // 20; it leaves the default of 120 instead. A valid "400" becomes 300.
    if (tempoText.isNotEmpty() && tempoText.containsOnly ("0123456789.+-eE"))
    {
        const auto tempo = tempoText.getDoubleValue();

        if (std::isfinite (tempo))
            settings.tempo = juce::jlimit (Transport::minTempo, Transport::maxTempo, tempo);
    }

    settings.source = sourceFromNumber (properties.getIntValue (keys::source, (int) SourceKind::chord));
    settings.filePath = properties.getValue (keys::filePath);
    settings.loop = properties.getBoolValue (keys::loop, true);
    return settings;
}

void AppSettings::save (juce::PropertySet& properties) const
{
    properties.setValue (keys::tempo, tempo);
    properties.setValue (keys::source, (int) source);
    properties.setValue (keys::filePath, filePath);
    properties.setValue (keys::loop, loop);
}
} // namespace dune::standalone
