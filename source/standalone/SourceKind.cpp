/*
 * Turns source kinds into menu text and stored numbers into source kinds.
 */
#include "SourceKind.h"

namespace dune::standalone
{
juce::String sourceName (SourceKind kind)
{
    switch (kind)
    {
        case SourceKind::chord:     return "Built-in chord";
        case SourceKind::beat:      return "Built-in beat";
        case SourceKind::file:      return "Audio file";
        case SourceKind::liveInput: return "Live input";
    }

    return {};
}

SourceKind sourceFromNumber (int number) noexcept
{
    // The upper bound is the last enumerator: a new kind has to raise it too.
    if (number >= 0 && number <= 3)
        return static_cast<SourceKind> (number);

    return SourceKind::chord;
}
} // namespace dune::standalone
