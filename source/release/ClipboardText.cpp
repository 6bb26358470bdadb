#include "ClipboardText.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillbourne::release
{
bool tryRepeatedly (int tries, int pauseMs, const std::function<bool()>& attempt)
{
    for (int i = 0; i < tries; ++i)
    {
        if (i > 0)
            juce::Thread::sleep (pauseMs);

        if (attempt())
            return true;
    }

    return false;
}

bool copyTextToClipboard (const juce::String& text)
{
    // While another program holds the clipboard open (Windows), JUCE's copy silently does
    // nothing, and without a display connection (a Linux host running headless) nothing is
    // copied at all: only what reads back arrived.
    return tryRepeatedly (copyTries, copyPauseMs, [&text]
    {
        juce::SystemClipboard::copyTextToClipboard (text);
        return juce::SystemClipboard::getTextFromClipboard() == text;
    });
}
} // namespace quillbourne::release
