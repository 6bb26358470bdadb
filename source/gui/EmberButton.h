#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace embervault::gui
{
/** A toggle button drawn with vectors: a dark rounded body, an LED and a caption, lit in its
    accent colour when on. A `danger` button (Bypass) adds an inner bar and moves its LED when lit,
    so that a lit Bypass never reads like an ordinary switched-on option. */
class EmberButton : public juce::Button
{
public:
    EmberButton (const juce::String& caption, juce::Colour accent);
    ~EmberButton() override;

    void setDanger (bool shouldBeDanger);
    bool isDanger() const noexcept { return danger; }

    void setAccent (juce::Colour newAccent);
    juce::Colour getAccent() const noexcept { return accent; }

    /** The geometry of one paint, from the local bounds and the lit state. */
    struct Geometry
    {
        juce::Rectangle<float> body;        // the bounds shrunk by 1 px on every side
        juce::Rectangle<float> border;
        bool hasDangerBar = false;
        juce::Rectangle<float> dangerBar;
        float ledSize = 0.0f;
        juce::Point<float> ledCentre;
        juce::Rectangle<int> captionArea;
        float captionFontHeight = 0.0f;
    };

    static Geometry computeGeometry (juce::Rectangle<int> localBounds, bool on, bool danger) noexcept;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Colour accent;
    bool danger = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmberButton)
};
} // namespace embervault::gui
