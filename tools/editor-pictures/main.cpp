// Renders the real Dune editor for review and for the README:
//   dune_editor_pictures <output folder>
// Run it under Xvfb with a large screen (see render-pictures.sh).

#include "EditorScenes.h"

#include "support/DesktopWindows.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: dune_editor_pictures <output folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    testsupport::installQuietXErrorHandler();

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    const auto written = renderEditorScenes (folder);
    for (const auto& file : written)
        std::cout << file.getFullPathName() << "\n";

    return written.isEmpty() ? 1 : 0;
}
