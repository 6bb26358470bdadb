#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillbourne::release
{
/** The plug-in format as users know it: "VST3", "AUv2", "Standalone" (the standalone app), or
    "Format unavailable" for anything else (no editor around the panel, other wrappers). */
juce::String formatName (juce::AudioProcessor::WrapperType type);
} // namespace quillbourne::release
