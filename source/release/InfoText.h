#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillbourne::release
{
/** The about panel's three lines: identity ("Dune 1.1.0  |  VST3  |  x86_64"), the product's
    tagline, and the maker line ("QUILLBOURNE  |  Free to create. Pay if you love it."). */
juce::String makeInfoText (juce::AudioProcessor::WrapperType type);
} // namespace quillbourne::release
