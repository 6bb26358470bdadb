#pragma once

#include "editor/HelpOverlay.h"
#include "gui/Palette.h"
#include "support/ComponentImages.h"
#include "support/DesktopWindows.h"

#include <gtest/gtest.h>

#include <vector>

// The help overlay tests' fixture: the overlay opened on a real window the way the editor opens
// it, with key presses and mouse clicks sent through the window's peer (the path real input
// takes), and look-ups of its parts by component ID.
namespace helptest
{
namespace Palette = embervault::gui::Palette;

/** Finds a descendant by component ID (null if absent). */
inline juce::Component* findById (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;

    for (auto* child : root.getChildren())
        if (auto* found = findById (*child, id))
            return found;

    return nullptr;
}

/** Finds a descendant button by its caption (null if absent). */
inline juce::Button* findButton (juce::Component& root, const juce::String& caption)
{
    if (auto* button = dynamic_cast<juce::Button*> (&root))
        if (button->getButtonText() == caption)
            return button;

    for (auto* child : root.getChildren())
        if (auto* found = findButton (*child, caption))
            return found;

    return nullptr;
}

inline juce::TextEditor& contentOf (dune::HelpOverlay& overlay)
{
    auto* content = dynamic_cast<juce::TextEditor*> (findById (overlay, "help.content"));
    jassert (content != nullptr);
    return *content;
}

inline juce::Button& tabButton (dune::HelpOverlay& overlay, int index)
{
    auto* tab = dynamic_cast<juce::Button*> (findById (overlay, "help.tab." + juce::String (index)));
    jassert (tab != nullptr);
    return *tab;
}

/** Stands in for the editor's canvas: records the keys that nobody inside consumed, and holds one
    ordinary control that lies under the overlay. */
class Canvas : public juce::Component
{
public:
    std::vector<juce::KeyPress> keysReachingCanvas;
    juce::TextButton controlUnderneath { "UNDER" };
    int controlClicks = 0;

    Canvas()
    {
        controlUnderneath.onClick = [this] { ++controlClicks; };
        addAndMakeVisible (controlUnderneath);
        controlUnderneath.setBounds (120, 60, 700, 600);   // spans dimmed area and panel alike
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        keysReachingCanvas.push_back (key);
        return false;
    }
};

/** The overlay inside a canvas window on the desktop, opened as the editor opens it. */
class OpenOverlay : public ::testing::Test
{
protected:
    Canvas canvas;
    dune::HelpOverlay overlay { Palette::accent };

    explicit OpenOverlay (int width = 900, int height = 716)
    {
        canvas.setBounds (0, 0, width, height);
        canvas.addChildComponent (overlay);
        canvas.addToDesktop (0);
        canvas.setVisible (true);
        open (0);
    }

    ~OpenOverlay() override
    {
        canvas.removeFromDesktop();
    }

    /** What the editor's showHelp does. */
    void open (int tab)
    {
        overlay.selectTab (tab);
        overlay.setBounds (canvas.getLocalBounds());
        overlay.setVisible (true);
        overlay.toFront (true);
        overlay.grabKeyboardFocus();
    }

    /** Sends a key press through the window, as the system delivers it; true if consumed. */
    bool press (int keyCode, juce::ModifierKeys mods = {})
    {
        return testsupport::pressKey (canvas, juce::KeyPress (keyCode, mods, 0));
    }

    /** A left click at a canvas position, through the window. */
    void click (juce::Point<float> position)
    {
        testsupport::clickAt (canvas, position.roundToInt());

        // Park the pointer away so that the next click is a fresh one, not a double click.
        testsupport::movePointerTo (canvas, { 1, 1 });
    }

    void clickOn (juce::Component& component)
    {
        click (canvas.getLocalArea (&component, component.getLocalBounds()).getCentre().toFloat());
    }

    /** Scrolls the mouse wheel over a canvas position, through the window. */
    void wheel (juce::Point<float> position, float deltaY)
    {
        testsupport::scrollWheelAt (canvas, position.roundToInt(), deltaY);
    }

    juce::Component* focused() const { return juce::Component::getCurrentlyFocusedComponent(); }
};
} // namespace helptest
