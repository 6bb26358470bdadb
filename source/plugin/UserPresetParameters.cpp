/*
 * Builds the parameter list once, on the first call, by filtering kParameterIds in table order;
 * callers share that one static list.
 */
#include "UserPresetParameters.h"

#include "ParameterTable.h"
#include "UserPresetFormat.h"

namespace dune
{
const juce::StringArray& userPresetParameterIds()
{
    static const juce::StringArray ids = [] {
        juce::StringArray result;

        for (const auto* id : kParameterIds)
            if (presets::presetHoldsParameter (id))
                result.add (id);

        return result;
    }();

    return ids;
}
} // namespace dune
