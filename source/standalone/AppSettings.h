#pragma once

#include "SourceKind.h"

#include <juce_data_structures/juce_data_structures.h>

namespace dune::standalone
{
/** What the app remembers between runs beside the plug-in state and the audio device (which
    JUCE's plug-in holder keeps in the same settings file). */
struct AppSettings
{
    double tempo = 120.0;
    SourceKind source = SourceKind::chord;
    juce::String filePath;
    bool loop = true;

    /** Missing or broken values keep their defaults; the tempo is clamped to 20 … 300. */
    static AppSettings load (const juce::PropertySet& properties);
    void save (juce::PropertySet& properties) const;
};
} // namespace dune::standalone
