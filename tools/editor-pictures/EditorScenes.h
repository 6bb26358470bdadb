#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Renders every editor scene into `folder` as PNG files and returns the files written. */
juce::Array<juce::File> renderEditorScenes (const juce::File& folder);
