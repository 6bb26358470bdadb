/*
 * Composes the plain-text report and the mail link that carries it. The same makeBugReport text
 * serves as the mail body here and can be used on its own, so a change to the template reaches
 * both.
 */
#include "BugReport.h"

#include "FormatName.h"
#include "PercentEncode.h"
#include "ReleaseSettings.h"

namespace quillbourne::release
{
juce::String makeBugReport (juce::AudioProcessor::WrapperType type)
{
    return "Plugin: " + productName()
         + "\r\nVersion/build: " + productVersion()
         + "\r\nOperating system: " + juce::SystemStats::getOperatingSystemName()
         + "\r\nArchitecture: " + architectureName()
         + "\r\nPlugin format: " + formatName (type)
         + "\r\nHost and version: [fill in]"
           "\r\nType: [Feedback / Bug report]"
           "\r\n"
           "\r\nMessage:"
           "\r\n"
           "\r\nSteps to reproduce (optional):"
           "\r\nExpected behaviour:"
           "\r\nActual behaviour:"
           "\r\n";
}

juce::String makeFeedbackSubject()
{
    // The bytes are wrapped as UTF-8 so that they become one character; a juce::String built from
    // a plain char literal expects ASCII.
    const juce::String enDash (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
    return "[" + makerNameCaps() + "] " + productName() + " " + productVersion() + " " + enDash + " Feedback / Bug report";
}

juce::String makeFeedbackMailUrl (juce::AudioProcessor::WrapperType type)
{
    // Subject and body are encoded separately, while the separators between the fields must stay
    // unencoded to be recognised.
    return "mailto:" + supportEmailAddress()
         + "?subject=" + percentEncode (makeFeedbackSubject())
         + "&body=" + percentEncode (makeBugReport (type));
}
} // namespace quillbourne::release
