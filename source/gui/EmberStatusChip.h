#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace embervault::gui
{
/** A small rounded box with a coloured dot and a short status text ("SAFE", "HOST SYNC", ...).
    It repaints only when the text or the colour changes. */
class EmberStatusChip : public juce::Component
{
public:
    EmberStatusChip();
    ~EmberStatusChip() override;

    void setStatus (const juce::String& text, juce::Colour colour);

    const juce::String& getText() const noexcept { return text; }
    juce::Colour getColour() const noexcept { return colour; }

    void paint (juce::Graphics&) override;

private:
    juce::String text { "SAFE" };
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmberStatusChip)
};
} // namespace embervault::gui
