#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The built-in documentation of the help overlay: for each tab, the styled runs that are written
// one after the other into its text area. Kept apart from the overlay so that the words can be
// read and checked without building any component.
namespace dune::help
{
/** The help overlay's tabs, in the order of the tab bar. */
enum Tab
{
    guideTab = 0,
    controlsTab = 1,
    recipesTab = 2,
    aboutTab = 3,
    numTabs = 4
};

/** Tab captions, indexed by Tab. */
juce::String tabCaption (int tab);

/** A run's colour by its role; the overlay resolves the roles with colourFor. */
enum class RunColour
{
    accent,      // headings and emphasis: the colour handed to the overlay
    text,        // body text and names
    muted,       // secondary text and bullets
    inputCyan,   // the word "Cyan": the colour of the input trace
    outputWhite  // the word "white": the colour of the output trace
};

/** One piece of text with one style. */
struct StyledRun
{
    juce::String text;
    RunColour colour;
    float height;   // font height in pixels
    bool bold;
};

/** The runs of one tab, in writing order. `tab` is clamped to the four tabs. The ABOUT tab's
    imprint and credits come from the build-time release settings. */
std::vector<StyledRun> makeTabRuns (int tab);

/** The concrete colour of a role; `accent` is the overlay's accent colour. */
juce::Colour colourFor (RunColour colour, juce::Colour accent);

/** The font of a run: the default sans-serif typeface at the run's height, styled "Bold" or
    "Regular". */
juce::Font fontFor (const StyledRun& run);
} // namespace dune::help
