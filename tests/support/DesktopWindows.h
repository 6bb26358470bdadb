#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Real windows and real input in test programs.
namespace testsupport
{
/** A plain main() program that puts a window on a bare X server gets killed by the default X
    error handler (JUCE installs its own only in JUCEApplication programs). Call once before the
    first window; does nothing where there is no X11. */
void installQuietXErrorHandler();

/** Puts `component` on the desktop as its own window at `position` and pumps messages until the
    window exists. */
void showOnDesktop (juce::Component& component, juce::Point<int> position = { 0, 0 });

/** Lets the message loop run for a while: async updates, repaints, timers. */
void pumpMessages (int milliseconds = 30);

/** A real left click, sent through the top-level window's peer as the system would deliver it,
    at `localPoint` of `target` (which must be showing in a window). */
void clickAt (juce::Component& target, juce::Point<int> localPoint, juce::ModifierKeys extraModifiers = {});

/** Clicks the centre of `target`. */
void click (juce::Component& target);

/** A real key press delivered to the component that has the keyboard focus, through its
    window's peer. */
void pressKey (juce::Component& anyComponentInWindow, const juce::KeyPress& key);
} // namespace testsupport

namespace testsupport
{
/** A left click at a screen position through the X server's XTEST extension: the server then
    delivers it to whichever window lies there, even one that belongs to a loaded plug-in. False
    when there is no X server or no XTEST. */
bool clickOnScreen (juce::Point<int> screenPosition);
} // namespace testsupport
