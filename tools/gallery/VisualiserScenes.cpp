#include "Scenes.h"

void renderVisualiserScenes (const juce::File&, float)
{
    // Filled in by the duck-lane display work.
}
