#include "Reminder.h"

#include "ReleaseSettings.h"
#include "UrlLauncher.h"
#include "gui/Fonts.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillbourne::release
{
namespace
{
constexpr int cardMaxWidth = 418;
constexpr int cardMaxHeight = 104;
constexpr int cardMargin = 14;
constexpr float cornerRadius = 8.0f;

// A light window background would make the white text unreadable: such colours are darkened to
// about 38 %, which keeps their hue.
juce::Colour cardBackground (juce::Colour windowBackground)
{
    if (windowBackground.getBrightness() <= 0.36f)
        return windowBackground;

    const auto darken = [] (juce::uint8 channel)
    {
        return static_cast<juce::uint8> (static_cast<int> (static_cast<float> (channel) * 0.3846154f));
    };

    return juce::Colour (darken (windowBackground.getRed()), darken (windowBackground.getGreen()),
                         darken (windowBackground.getBlue()), windowBackground.getAlpha());
}
} // namespace

Reminder::Environment Reminder::Environment::fromSystem()
{
    return { [] { return sharedSupportFolder(); },
             [] { return currentTimeMs(); },
             quillbourne::release::supportPageUrl() };
}

Reminder::Reminder()
    : Reminder (Environment::fromSystem())
{
}

Reminder::Reminder (Environment environmentToUse)
    : environment (std::move (environmentToUse))
{
    setTitle ("Support QUILLBOURNE");
    setWantsKeyboardFocus (false);

    closeButton.setTitle ("Dismiss support reminder");
    closeButton.setTooltip ("Not now");

    // Clicking the card must never take the keyboard away from the host.
    for (auto* button : { &supportButton, &notNowButton, &dontShowAgainButton, &closeButton })
    {
        button->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (*button);
    }

    supportButton.onClick = [this] { respond (false, true); };
    notNowButton.onClick = [this] { respond (false, false); };
    closeButton.onClick = [this] { respond (false, false); };
    dontShowAgainButton.onClick = [this] { respond (true, false); };

}

Reminder::~Reminder()
{
    if (topLevel != nullptr)
        topLevel->removeComponentListener (this);

    if (editor != nullptr)
        editor->removeComponentListener (this);

    store.reset();  // gives the card back to the other instances
}

void Reminder::attachTo (juce::Component& editorComponent)
{
    if (editor != nullptr)
        editor->removeComponentListener (this);

    editor = &editorComponent;
    editorComponent.addChildComponent (*this);
    editorComponent.addComponentListener (this);
    reattachTopLevel();
    applyCornerBounds();
    updateEligibility();
}

juce::Rectangle<int> Reminder::cornerBounds (int editorWidth, int editorHeight)
{
    const auto width = juce::jmin (juce::jmax (0, editorWidth - 2 * cardMargin), cardMaxWidth);
    const auto height = juce::jmin (juce::jmax (0, editorHeight - 2 * cardMargin), cardMaxHeight);
    return { editorWidth - cardMargin - width, editorHeight - cardMargin - height, width, height };
}

void Reminder::applyCornerBounds()
{
    if (editor != nullptr)
        setBounds (cornerBounds (editor->getWidth(), editor->getHeight()));
}

void Reminder::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (wasResized && &component == editor.getComponent())
        applyCornerBounds();

    updateEligibility();
}

void Reminder::componentVisibilityChanged (juce::Component&)
{
    updateEligibility();
}

void Reminder::componentParentHierarchyChanged (juce::Component&)
{
    reattachTopLevel();
    updateEligibility();
}

// A host may hide or move its window through a wrapper above the editor; listening to the
// outermost ancestor as well lets those changes reach the reminder.
void Reminder::reattachTopLevel()
{
    juce::Component* newTopLevel = nullptr;

    if (auto* root = editor.getComponent())
    {
        while (auto* parent = root->getParentComponent())
            root = parent;

        if (root != editor.getComponent())
            newTopLevel = root;
    }

    if (newTopLevel == topLevel.getComponent())
        return;

    if (topLevel != nullptr)
        topLevel->removeComponentListener (this);

    topLevel = newTopLevel;

    if (newTopLevel != nullptr)
        newTopLevel->addComponentListener (this);
}

bool Reminder::isEditorOnScreen() const
{
    auto* e = editor.getComponent();

    if (e == nullptr || ! e->isShowing() || e->getPeer() == nullptr)
        return false;

    const auto screenArea = e->localAreaToGlobal (e->getLocalBounds());

    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        if (display.totalArea.intersects (screenArea))
            return true;

    return false;
}

// Outside a plug-in wrapper (a test, a tool) and while the host renders offline nobody is
// looking at the window as a user would: the schedule is then neither shown nor touched.
bool Reminder::isShowingAllowedForProcessor() const
{
    auto* processorEditor = dynamic_cast<juce::AudioProcessorEditor*> (editor.getComponent());

    if (processorEditor == nullptr)
        return false;

    const auto& processor = *processorEditor->getAudioProcessor();
    return processor.wrapperType != juce::AudioProcessor::wrapperType_Undefined && ! processor.isNonRealtime();
}

void Reminder::updateEligibility()
{
    const auto onScreen = isEditorOnScreen();

    if (onScreen == eligible)
        return;

    eligible = onScreen;

    if (! onScreen)
    {
        // Leaving the screen records nothing; the next time on screen looks at the schedule again.
        setVisible (false);
        store.reset();
        return;
    }

    if (! isShowingAllowedForProcessor() || environment.supportPageUrl.isEmpty())
        return;

    store = std::make_unique<SupportStateStore> (environment.folder != nullptr ? environment.folder() : juce::File());
    const auto now = environment.clock != nullptr ? environment.clock() : currentTimeMs();

    if (store->tryBeginShowing (now))
    {
        dontShowAgainButton.setButtonText ("Don't show again");
        setVisible (true);
        toFront (false);
    }
}

void Reminder::respond (bool dontShowAgain, bool openSupportPage)
{
    if (store != nullptr)
    {
        const auto now = environment.clock != nullptr ? environment.clock() : currentTimeMs();

        // "Don't show again" is the one answer the user would be annoyed to see ignored: if it
        // cannot be stored, the card says so and stays up so that another press can retry.
        if (! store->recordResponse (now, dontShowAgain) && dontShowAgain)
        {
            dontShowAgainButton.setButtonText ("Could not save");
            return;
        }

        store->releaseVisibleLock();
    }

    setVisible (false);

    if (openSupportPage)
        openWebPage (environment.supportPageUrl);
}

void Reminder::resized()
{
    const auto inner = getLocalBounds().reduced (10);

    auto top = inner;
    closeButton.setBounds (top.removeFromTop (24).removeFromRight (28));

    auto row = inner;
    row = row.removeFromBottom (28);
    const auto supportCell = row.removeFromLeft (row.getWidth() * 43 / 100);
    const auto notNowCell = row.removeFromLeft (row.getWidth() * 40 / 100);

    supportButton.setBounds (supportCell.reduced (2, 0));
    notNowButton.setBounds (notNowCell.reduced (2, 0));
    dontShowAgainButton.setBounds (row.reduced (2, 0));
}

void Reminder::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    const juce::Rectangle<float> outline (0.5f, 0.5f,
                                          static_cast<float> (juce::jmax (0, width - 1)),
                                          static_cast<float> (juce::jmax (0, height - 1)));

    g.setColour (cardBackground (findColour (juce::ResizableWindow::backgroundColourId)));
    g.fillRoundedRectangle (outline, cornerRadius);

    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (102)));
    g.drawRoundedRectangle (outline, cornerRadius, 1.0f);

    // The text column stops short of the close button.
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (230)));
    g.setFont (embervault::gui::makeFont (13.0f));
    g.drawFittedText (messageText, 12, 12,
                      juce::jmax (0, juce::jmax (0, width - 24) - 28),
                      juce::jmin (juce::jmax (0, height - 24), 48),
                      juce::Justification::centredLeft, 3, 0.0f);
}
} // namespace quillbourne::release
