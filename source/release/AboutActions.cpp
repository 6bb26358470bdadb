/*
 * Fills a panel with an information label, seven buttons and a status line, and connects the
 * buttons to web pages, the mail app and the clipboard. The constructor wires the children,
 * resized stacks them from the top, and the handler methods report through setStatus. The plugin
 * format is looked up through the parent chain each time it is needed, so the information text is
 * rebuilt when that chain changes.
 */
#include "AboutActions.h"

#include "BugReport.h"
#include "ClipboardText.h"
#include "InfoText.h"
#include "ProductCatalogue.h"
#include "ReleaseSettings.h"
#include "UrlLauncher.h"

#include "gui/Fonts.h"

namespace quillbourne::release
{
namespace
{
constexpr int infoHeight = 51;
constexpr int buttonRowHeight = 28;

juce::String manualPageUrl()
{
    const auto base = websiteBaseUrl();

    if (base.isEmpty())
        return {};

    return base + "/manuals/" + juce::String::fromUTF8 (findOwnCatalogueEntry().slug) + "/#version-" + productVersion();
}

juce::String thirdPartyNoticesUrl()
{
    // An empty base must stay empty here, or the result would be a path without a site.
    const auto base = websiteBaseUrl();
    return base.isEmpty() ? juce::String() : base + "/legal/third-party/";
}

// A button cell keeps 2 units free at the left and right and 1 at the top and bottom.
void placeInCell (juce::Component& button, juce::Rectangle<int> cell)
{
    // Clamping at zero keeps a cell smaller than its margins from producing a negative size; a 195
    // by 28 cell holds a 191 by 26 button.
    button.setBounds (cell.getX() + 2, cell.getY() + 1,
                      juce::jmax (0, cell.getWidth() - 4), juce::jmax (0, cell.getHeight() - 2));
}

int percentOf (int length, int percent)
{
    // Multiplying in 64 bits keeps a large length from overflowing int; the division truncates, so
    // 39 percent of 305 is 118.
    return static_cast<int> (static_cast<juce::int64> (length) * percent / 100);
}
} // namespace

AboutActions::AboutActions()
{
    setInterceptsMouseClicks (false, true);

    infoLabel.setComponentID ("release.info");
    infoLabel.setJustificationType (juce::Justification::centredLeft);
    infoLabel.setMinimumHorizontalScale (0.8f);
    addAndMakeVisible (infoLabel);

    statusLabel.setComponentID ("release.status");
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setFont (embervault::gui::makeFont (12.0f));
    statusLabel.setText ("Full functionality, offline. Take your sound higher.", juce::dontSendNotification);
    addAndMakeVisible (statusLabel);

    // The reference lets the loop configure the member buttons themselves. The table ends with the
    // constructor, but onClick keeps its own copy of each action.
    struct ButtonSetup
    {
        juce::TextButton& button;
        juce::String caption;
        const char* componentId;
        std::function<void()> action;
    };

    const ButtonSetup setups[] = {
        { feedbackButton,   "Feedback & Report a Bug", "release.feedback",    [this] { sendFeedback(); } },
        { copyReportButton, "Copy bug report",         "release.copy-report", [this] { copyBugReport(); } },
        { emailButton,      supportEmailAddress(),     "release.email",       [this] { copySupportEmail(); } },
        { manualButton,     "User manual",             "release.manual",      [this] { openManual(); } },
        { licensesButton,   "Third-party licenses",    "release.licenses",    [this] { openLicences(); } },
        { websiteButton,    "Website",                 "release.website",     [] { openWebPage (websiteBaseUrl()); } },
        { supportButton,    "Support QUILLBOURNE",     "release.support",     [] { openWebPage (supportPageUrl()); } },
    };

    // The title is what assistive technology reads. The email button's own title has to be set
    // after this loop, which gives it the address.
    for (const auto& setup : setups)
    {
        setup.button.setButtonText (setup.caption);
        setup.button.setTitle (setup.caption);
        setup.button.setComponentID (setup.componentId);
        setup.button.onClick = setup.action;
        addAndMakeVisible (setup.button);
    }

    // The caption is the bare address; say what a click does.
    emailButton.setTitle ("Copy support email address");
    emailButton.setTooltip ("Copy support email address");

    refreshInfoText();
}

AboutActions::~AboutActions() = default;

juce::AudioProcessor::WrapperType AboutActions::hostWrapperType() const
{
    // Nothing is cached. While the panel has no editor above it, as during construction, the walk
    // runs off the top and the format is undefined.
    for (auto* ancestor = getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (ancestor))
            if (auto* processor = editor->getAudioProcessor())
                return processor->wrapperType;

    return juce::AudioProcessor::wrapperType_Undefined;
}

void AboutActions::parentHierarchyChanged()
{
    // The help overlay builds this panel before it is itself inside the editor: the real format
    // is known only once the chain reaches the editor.
    refreshInfoText();
}

void AboutActions::resized()
{
    // Each strip is limited to the height still left, so a low panel gives later children empty
    // bounds: at 132 units the status line gets 25, at 60 the first button row gets 9 and
    // everything below it nothing.
    auto area = getLocalBounds();

    infoLabel.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), infoHeight)));

    auto firstRow = area.removeFromTop (juce::jmin (area.getHeight(), buttonRowHeight));
    // Each percentage applies to what remains of the row: of 500 units the first cell takes 195,
    // the second 118 of the remaining 305, and the email button the last 187.
    placeInCell (feedbackButton, firstRow.removeFromLeft (percentOf (firstRow.getWidth(), 39)));
    placeInCell (copyReportButton, firstRow.removeFromLeft (percentOf (firstRow.getWidth(), 39)));
    placeInCell (emailButton, firstRow);

    // Four equal quarters of the width; what integer division leaves over stays empty at the right.
    auto secondRow = area.removeFromTop (juce::jmin (area.getHeight(), buttonRowHeight));
    const auto quarter = getWidth() / 4;

    for (auto* button : { &manualButton, &licensesButton, &websiteButton, &supportButton })
        placeInCell (*button, secondRow.removeFromLeft (juce::jmin (quarter, secondRow.getWidth())));

    statusLabel.setBounds (area);
}

void AboutActions::refreshInfoText()
{
    infoLabel.setText (makeInfoText (hostWrapperType()), juce::dontSendNotification);
}

void AboutActions::sendFeedback()
{
    // Whether or not a mail app opens, the hint points at the copy that always works.
    launchUrl (juce::URL::createWithoutParsing (makeFeedbackMailUrl (hostWrapperType())));
    setStatus ("If your mail app does not open, choose Copy bug report.");
}

void AboutActions::copyBugReport()
{
    if (copyTextToClipboard (makeBugReport (hostWrapperType())))
        setStatus ("Report copied. Review it before sending.");
    else
        setStatus ("Could not copy the report. Choose Feedback & Report a Bug instead.");
}

void AboutActions::copySupportEmail()
{
    const auto address = supportEmailAddress();

    if (copyTextToClipboard (address))
        setStatus ("Support email address copied.");
    else
        setStatus ("Could not copy. The support address is " + address + ".");
}

void AboutActions::openManual()
{
    // The status line changes only when the page could not be opened; otherwise it keeps its
    // previous text.
    if (! openWebPage (manualPageUrl()))
        setStatus ("See the Guide here or the PDF in your download.");
}

void AboutActions::openLicences()
{
    // Set before the page is tried and regardless of the outcome, so the user is pointed to the
    // notices even without a browser.
    setStatus ("Built with " + juce::SystemStats::getJUCEVersion()
               + ". See the About text and the Third-Party Notices in the download.");
    openWebPage (thirdPartyNoticesUrl());
}

void AboutActions::setStatus (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
}
} // namespace quillbourne::release
