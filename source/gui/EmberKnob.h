#pragma once

#include "FilmStripLookAndFeel.h"

namespace embervault::gui
{
/** A rotary control: a film-strip slider with the control's name and its current value in two
    labels beneath. The editor binds `slider` to its parameter and pushes the value text. */
class EmberKnob : public juce::Component
{
public:
    EmberKnob (const juce::String& name, juce::Image filmStrip, int numFrames,
               juce::Colour accent, juce::Image scaleImage);
    ~EmberKnob() override;

    /** Bipolar knobs draw their value arc from the middle of the sweep. */
    void setBipolar (bool shouldBeBipolar);
    bool isBipolar() const noexcept { return lookAndFeel.bipolar; }

    void setValueText (const juce::String& text);

    void resized() override;

    /** Where the slider and the two labels go for given bounds (integer arithmetic). */
    struct Layout
    {
        juce::Rectangle<int> slider, nameLabel, valueLabel;
    };

    static Layout computeLayout (juce::Rectangle<int> bounds) noexcept;

    /** Height of the label strip at the bottom: a quarter of the knob, at least 28 px, never
        more than the whole knob. */
    static int labelStripHeight (int height) noexcept;

    static float nameFontHeight (int labelHeight) noexcept;
    static float valueFontHeight (int labelHeight) noexcept;

    FilmStripLookAndFeel& getLookAndFeelForSlider() noexcept { return lookAndFeel; }

private:
    // Declared first so that it outlives the slider that draws with it.
    FilmStripLookAndFeel lookAndFeel;

public:
    juce::Slider slider;
    juce::Label nameLabel;
    juce::Label valueLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmberKnob)
};
} // namespace embervault::gui
