#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace dune
{
/** The editor's hover help: a dark rounded bubble with a control's tooltip text, shown while
    Shift or Alt is held. It is not scaled with the UI and never takes the mouse, so the control
    under it stays reachable. */
class InfoBubble : public juce::Component
{
public:
    InfoBubble();

    /** Sets the text and resizes to fit it (70 … 250 px wide, lines wrapped at 230 px); the
        position is kept. The same text again does nothing. */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    /** The lines the text was measured into; paint draws exactly these, so the bubble's size
        and its text can never disagree. */
    const juce::TextLayout& getTextLayout() const noexcept { return layout; }

    void paint (juce::Graphics&) override;

    static constexpr float fontHeight = 12.5f;
    static constexpr float maxTextWidth = 230.0f;
    static constexpr int paddingX = 10;
    static constexpr int paddingY = 7;

private:
    juce::Font bubbleFont;
    juce::String text;
    juce::TextLayout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoBubble)
};
} // namespace dune
