#pragma once

#include <juce_core/juce_core.h>

namespace quillbourne::release
{
/** Percent-encodes text for a "mailto:" subject or body: every UTF-8 byte except the unreserved
    characters a-z, A-Z, 0-9, "-", ".", "_" and "~" becomes "%" and two upper-case hexadecimal
    digits. A space becomes %20 (never "+", which mail clients show literally), a line feed %0A,
    an en dash its three bytes %E2%80%93. The result is plain ASCII. */
juce::String percentEncode (const juce::String& text);
} // namespace quillbourne::release
