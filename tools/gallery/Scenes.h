#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Widget-kit scenes: knobs, buttons, frame, meters, readouts and status chip in their
    characteristic states, plus one overview, as PNG files at the given UI scale. */
void renderKitScenes (const juce::File& outputFolder, float scale);

/** Duck-lane display scenes, as PNG files at the given UI scale. */
void renderVisualiserScenes (const juce::File& outputFolder, float scale);
