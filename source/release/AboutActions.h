#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quillbourne::release
{
/** The about panel of the help overlay's ABOUT tab: product information, seven actions (user
    manual, website, licence notices, feedback mail, copy the bug report, copy the support
    address, support page) and a one-line status that tells the outcome of the last action.

    Paints nothing itself and lets clicks through to its children only. Laid out for a strip
    132 units high: information 51, two button rows of 28, status below. Every URL goes through
    launchUrl (UrlLauncher.h). Children carry component IDs "release.info", "release.status",
    "release.feedback", "release.copy-report", "release.email", "release.manual",
    "release.licenses", "release.website" and "release.support". */
class AboutActions : public juce::Component
{
public:
    AboutActions();
    ~AboutActions() override;

    /** The format of the editor this panel sits in: the wrapper type of the processor of the
        first AudioProcessorEditor among its ancestors, or wrapperType_Undefined without one. */
    juce::AudioProcessor::WrapperType hostWrapperType() const;

    void parentHierarchyChanged() override;
    void resized() override;

private:
    void refreshInfoText();

    void sendFeedback();
    void copyBugReport();
    void copySupportEmail();
    void openManual();
    void openLicences();

    void setStatus (const juce::String& text);

    juce::Label infoLabel;
    juce::Label statusLabel;
    juce::TextButton feedbackButton;
    juce::TextButton copyReportButton;
    juce::TextButton emailButton;
    juce::TextButton manualButton;
    juce::TextButton licensesButton;
    juce::TextButton websiteButton;
    juce::TextButton supportButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutActions)
};
} // namespace quillbourne::release
