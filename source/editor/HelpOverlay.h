#pragma once

#include "BrandLogo.h"
#include "release/AboutActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <memory>

namespace dune
{
/** The built-in documentation: a dimmed layer over the whole editor canvas with a centred panel of
    four tabs (GUIDE, CONTROLS, RECIPES, ABOUT), the text of the selected tab in one read-only rich
    text area, the maker's website link and a CLOSE button. The ABOUT tab adds the maker's
    wordmark and the about actions.

    The editor creates it hidden and opens it with selectTab, setBounds over the canvas,
    setVisible, toFront and grabKeyboardFocus. It hides itself on Escape, on CLOSE and on a click
    outside the panel. The tab bar is one radio group with roving keyboard focus: only the
    selected tab is a focus stop, and the arrow keys, Home and End move between tabs. */
class HelpOverlay : public juce::Component,
                    private juce::KeyListener
{
public:
    /** Builds the overlay with the compiled-in wordmark and watermark. */
    explicit HelpOverlay (juce::Colour accent);

    /** Builds it with the given pictures instead; either may be null (an artwork file that did
        not parse), which leaves out the ABOUT tab's logo row or the faint watermark. */
    HelpOverlay (juce::Colour accent, std::unique_ptr<juce::Drawable> wordmark,
                 std::unique_ptr<juce::Drawable> watermarkPicture);
    ~HelpOverlay() override;

    /** Makes `tab` (0 GUIDE, 1 CONTROLS, 2 RECIPES, 3 ABOUT; clamped) current, rewrites the text
        from its top and lays out. */
    void selectTab (int tab);

    int getCurrentTab() const noexcept { return currentTab; }

    bool hasLogo() const noexcept { return brandLogo != nullptr; }
    bool hasWatermark() const noexcept { return watermark != nullptr; }

    /** The centred panel as the last layout placed it. */
    juce::Rectangle<float> getPanelBounds() const noexcept { return panelBounds; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    // Keys pressed while the text, a tab or a button has focus arrive here first.
    bool keyPressed (const juce::KeyPress&, juce::Component* origin) override;

    bool handleKey (const juce::KeyPress&);
    bool moveFocusWithin (bool forwards);
    bool moveThroughText (const juce::KeyPress&);
    void selectTabAndFocusIt (int tab);
    void rebuildContent();
    void showTopOfText();
    void appendRun (const juce::String& text, juce::Colour colour, const juce::Font& font);
    void buildTabButtons();

    juce::Colour accentColour;
    juce::Rectangle<float> panelBounds;
    juce::TextEditor content;
    quillbourne::release::AboutActions aboutActions;
    juce::TextButton closeButton { "CLOSE" };
    juce::TextButton websiteButton;
    std::array<juce::TextButton, 4> tabButtons;
    int currentTab = 0;
    std::unique_ptr<BrandLogo> brandLogo;
    std::unique_ptr<juce::Drawable> watermark;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpOverlay)
};
} // namespace dune
