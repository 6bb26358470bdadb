#pragma once

#include <juce_core/juce_core.h>

// Key presses sent through the X server to another program's window, as a user's keyboard
// would: the window is found by its title, given the input focus, and sent the key through the
// XTEST extension.
namespace testsupport
{
/** True once a viewable top-level window with this title exists (waits up to `timeoutMs`). */
bool waitForWindowTitled (const juce::String& title, int timeoutMs);

/** Focuses the window titled `title` and presses and releases the key named by X's key-symbol
    name ("space", "t"). False when there is no X server, no XTEST or no such window. */
bool pressKeyInWindowTitled (const juce::String& title, const char* keySymbolName);
} // namespace testsupport
