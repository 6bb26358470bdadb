/*
 * Turns JUCE's wrapper type into the label that makeInfoText puts in its first line; a wrapper
 * without its own case, wrapperType_Undefined included, gets the default text.
 */
#include "FormatName.h"

namespace quillbourne::release
{
juce::String formatName (juce::AudioProcessor::WrapperType type)
{
    switch (type)
    {
        case juce::AudioProcessor::wrapperType_VST3:      return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit: return "AUv2";
        case juce::AudioProcessor::wrapperType_Standalone: return "Standalone";
        case juce::AudioProcessor::wrapperType_LV2:       return "LV2";
        default:                                          return "Format unavailable";
    }
}
} // namespace quillbourne::release
