#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace embervault::gui
{
/** A rounded box with a title, a numeric value and a horizontal bar with tick marks (the editor
    shows gain reduction and output level with it). The editor pushes text and bar fraction; the
    readout repaints only when either visibly changed. */
class InfoReadout : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    InfoReadout (const juce::String& title, juce::Colour colour);
    ~InfoReadout() override;

    /** Tick positions as fractions of the bar; `marker` picks the one to emphasise (negative: none). */
    void setTicks (const juce::Array<float>& tickFractions, float marker);

    void setValue (const juce::String& text, float fraction);

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getValueText() const noexcept { return valueText; }
    float getFraction() const noexcept { return fraction; }
    juce::Colour getColour() const noexcept { return colour; }
    const juce::Array<float>& getTicks() const noexcept { return ticks; }
    float getMarker() const noexcept { return marker; }

    void paint (juce::Graphics&) override;

    /** Fraction changes smaller than this, with the same text, are not worth a repaint. */
    static constexpr float repaintThreshold = 0.004f;

    /** Text row and bar rectangle for a readout of the given size. */
    struct Layout
    {
        juce::Rectangle<int> textRow;
        juce::Rectangle<float> bar;
    };

    static Layout computeLayout (int width, int height) noexcept;

    /** Filled length of the bar: nothing at or below 0.001, otherwise at least the bar height
        so that a tiny value still shows as a round dot. */
    static float fillLength (float fraction, juce::Rectangle<float> bar) noexcept;

private:
    juce::String title;
    juce::String valueText { "-" };
    float fraction = 0.0f;
    juce::Colour colour;
    juce::Array<float> ticks { 0.25f, 0.5f, 0.75f };
    float marker = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoReadout)
};
} // namespace embervault::gui
