#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

// Looking at what a component paints and asks to repaint.
namespace testsupport
{
/** Paints a component (with its children) into an opaque image at a scale. */
juce::Image render (juce::Component& component, juce::Colour background, float scale = 1.0f);

/** True when two colours differ by at most `tolerance` in every channel. */
bool closeColours (juce::Colour a, juce::Colour b, int tolerance = 2);

/** A colour as the failure message shows it. */
std::string describe (juce::Colour colour);

/** Counts the repaint requests of one component. A component hands every repaint request to
    its cached image before anything else, so this sees exactly what repaint() was asked for. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    int count = 0;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}
};

/** Makes the component visible, gives it a size if it has none, and starts counting its repaints
    (the component owns the counter). */
RepaintCounter& watchRepaints (juce::Component& component);
} // namespace testsupport
