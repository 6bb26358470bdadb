#include "ClipboardText.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillbourne::release
{
bool copyTextToClipboard (const juce::String& text)
{
    juce::SystemClipboard::copyTextToClipboard (text);

    // Another program may hold the clipboard open (Windows), and without a display connection
    // (a Linux host running headless) nothing is copied at all: only what reads back arrived.
    return juce::SystemClipboard::getTextFromClipboard() == text;
}
} // namespace quillbourne::release
