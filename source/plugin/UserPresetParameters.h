#pragma once

#include <juce_core/juce_core.h>

namespace dune
{
/** The parameters a user preset holds, in host order: every parameter but the listening states
    (Bypass and Delta). The one place the user presets take their parameter list from. */
const juce::StringArray& userPresetParameterIds();
} // namespace dune
