#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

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

/** Empty when two images are equal pixel for pixel; otherwise where and how they first differ. */
std::string firstDifferentPixel (const juce::Image& a, const juce::Image& b);

/** Keeps every area a component is asked to repaint, in its own coordinates, its children's
    requests included (they pass through on their way to the window). Paints nothing itself. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder (juce::Component& c) : component (c) {}

    std::vector<juce::Rectangle<int>> areas;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { areas.push_back (component.getLocalBounds()); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return true; }
    void releaseResources() override {}

private:
    juce::Component& component;
};

/** Starts recording the component's repaint requests (the component owns the recorder). */
RepaintRecorder& recordRepaints (juce::Component& component);
} // namespace testsupport
