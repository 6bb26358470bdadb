#pragma once

#include "FrameLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace embervault::gui
{
/** Paints the editor's whole background (gradient, accent glow, vignette, header, section
    panels, footer) and computes the FrameLayout the editor places its sections into.
    It holds no drawing cache and repaints from its two settings. */
class EmberFrame : public juce::Component
{
public:
    EmberFrame();
    ~EmberFrame() override;

    void setAccent (juce::Colour newAccent);
    juce::Colour getAccent() const noexcept { return accent; }

    /** Height of the extra panel at the bottom of the body; 0 hides it. Negative values count as 0.
        The caller repaints and lays out again. */
    void setExtraPanelHeight (int height) noexcept;
    int getExtraPanelHeight() const noexcept { return extraPanelHeight; }

    FrameLayout computeLayout() const noexcept;
    static FrameLayout computeLayout (juce::Rectangle<int> bounds, int extraPanelHeight) noexcept;

    void paint (juce::Graphics&) override;

    static constexpr int headerHeight = 48;
    static constexpr int footerHeight = 26;
    static constexpr int buttonStripHeight = 50;
    static constexpr int controlPanelHeight = 120;
    static constexpr int bodyGap = 8;

private:
    juce::Colour accent;
    int extraPanelHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmberFrame)
};
} // namespace embervault::gui
