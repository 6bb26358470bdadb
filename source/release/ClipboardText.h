#pragma once

#include <juce_core/juce_core.h>

namespace quillbourne::release
{
/** Puts text on the system clipboard and reports whether it really arrived there (read back), so
    that a status line never claims a copy that did not happen (another program holding the
    clipboard, no display connection). Message thread only. */
bool copyTextToClipboard (const juce::String& text);
} // namespace quillbourne::release
