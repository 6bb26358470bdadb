#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Real windows and real input in test programs and tools. Every call runs on the message thread.
namespace testsupport
{
/** A plain main() program that puts a window on a bare X server gets killed by the default X
    error handler (JUCE installs its own only in JUCEApplication programs). Call once before the
    first window; does nothing where there is no X11. */
void installQuietXErrorHandler();

/** True when the program runs with a display (Xvfb in the test script). */
bool hasDisplay();

/** Puts `component` on the desktop as its own window at `position` and pumps messages until the
    window shows. */
void showOnDesktop (juce::Component& component, juce::Point<int> position = { 0, 0 });

/** Lets the message loop run for `milliseconds`: async updates, repaints, timers. */
void pumpMessages (int milliseconds = 30);

/** Handles the messages that are already waiting, and returns without waiting for more. */
void drainMessages();

/** A real left click (move, press, release), sent through the top-level window's peer as the
    system would deliver it, at `localPoint` of `target` (which must be showing in a window). */
void clickAt (juce::Component& target, juce::Point<int> localPoint, juce::ModifierKeys extraModifiers = {});

/** Clicks the centre of `target`. */
void click (juce::Component& target);

/** Moves the pointer, no button held, to `localPoint` of `target` through its window's peer.
    Moving well away after a click makes the next click a fresh one rather than a double click. */
void movePointerTo (juce::Component& target, juce::Point<int> localPoint);

/** Turns the mouse wheel by `deltaY` over `localPoint` of `target`, through its window's peer. */
void scrollWheelAt (juce::Component& target, juce::Point<int> localPoint, float deltaY);

/** A real key press delivered to the component that has the keyboard focus, through its
    window's peer; true when some component consumed it. */
bool pressKey (juce::Component& anyComponentInWindow, const juce::KeyPress& key);

/** A left click at a screen position through the X server's XTEST extension: the server then
    delivers it to whichever window lies there, even one that belongs to a loaded plug-in. False
    when there is no X server or no XTEST. */
bool clickOnScreen (juce::Point<int> screenPosition);
} // namespace testsupport
