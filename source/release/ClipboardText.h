#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quillbourne::release
{
/** Puts text on the system clipboard and reports whether it really arrived there (read back), so
    that a status line never claims a copy that did not happen. Another program may hold the
    clipboard for a moment (clipboard history, remote desktop on Windows), so the copy and its
    read-back are tried a few times over a short moment before it reports failure. Message thread
    only: it waits there between tries, at most (copyTries - 1) * copyPauseMs. */
bool copyTextToClipboard (const juce::String& text);

constexpr int copyTries = 5;
constexpr int copyPauseMs = 20;

/** Runs `attempt` until it succeeds, at most `tries` times, pausing `pauseMs` between tries;
    true when one succeeded. */
bool tryRepeatedly (int tries, int pauseMs, const std::function<bool()>& attempt);
} // namespace quillbourne::release
