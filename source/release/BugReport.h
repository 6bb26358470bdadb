#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillbourne::release
{
/** The feedback and bug-report template, lines ending in CR LF so that it reads the same in every
    mail client. It carries no user data beyond the operating system's name; the bracketed fields
    are for the user to fill in. */
juce::String makeBugReport (juce::AudioProcessor::WrapperType type);

/** "[QUILLBOURNE] Dune 1.1.0 – Feedback / Bug report" (with an en dash). */
juce::String makeFeedbackSubject();

/** "mailto:" + the support address + "?subject=" + the encoded subject + "&body=" + the encoded
    report. Launch it unparsed (juce::URL::createWithoutParsing) to keep the encoding intact. */
juce::String makeFeedbackMailUrl (juce::AudioProcessor::WrapperType type);
} // namespace quillbourne::release
