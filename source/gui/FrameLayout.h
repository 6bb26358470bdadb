#pragma once

#include <juce_graphics/juce_graphics.h>

namespace embervault::gui
{
/** The regions of the editor, in the frame's local coordinates. The editor places its sections
    into these; `extraPanel` is empty while the extra controls are hidden. */
struct FrameLayout
{
    juce::Rectangle<int> header;
    juce::Rectangle<int> mainPanel;
    juce::Rectangle<int> controlPanel;
    juce::Rectangle<int> buttonStrip;
    juce::Rectangle<int> extraPanel;
    juce::Rectangle<int> footer;
};
} // namespace embervault::gui
