#pragma once

#include <juce_core/juce_core.h>

namespace dune::standalone
{
/** What the app plays into Dune, one at a time. The numbers are stored in the settings file. */
enum class SourceKind
{
    chord = 0,
    beat = 1,
    file = 2,
    liveInput = 3
};

/** As the source menu shows it. */
juce::String sourceName (SourceKind kind);

/** A stored number back to a source; anything unknown is the chord. */
SourceKind sourceFromNumber (int number) noexcept;
} // namespace dune::standalone
