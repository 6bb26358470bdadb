// Renders the widget gallery for review:
//   dune_gallery <output folder> [scale ...]
// Without scales it renders at UI scale 1 and 2. Fonts are real: run it under Xvfb on a machine
// without a display (xvfb-run -a dune_gallery out).

#include "Scenes.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: dune_gallery <output folder> [scale ...]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    std::vector<float> scales;

    for (int i = 2; i < argc; ++i)
    {
        const auto scale = juce::String (argv[i]).getFloatValue();

        if (scale > 0.0f && scale <= 4.0f)
            scales.push_back (scale);
        else
            std::cerr << "ignoring scale " << argv[i] << "\n";
    }

    if (scales.empty())
        scales = { 1.0f, 2.0f };

    for (auto scale : scales)
    {
        renderKitScenes (folder, scale);
        renderVisualiserScenes (folder, scale);
    }

    std::cout << "gallery written to " << folder.getFullPathName() << "\n";
    return 0;
}
