#pragma once

#include "SupportStateStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace quillbourne::release
{
/** The weekly support card in the bottom-right corner of the editor. It asks, at most once a
    week and in at most one window on the machine at a time, whether the user would like to
    support the maker; the product stays fully functional whatever the answer.

    The editor owns one as a member and calls attachTo (*this) at the end of its constructor.
    From then on the reminder drives itself from component-listener callbacks: each time the
    editor comes onto a screen it consults the shared schedule, and it gives up its claim on the
    card whenever the editor leaves the screen. */
class Reminder : public juce::Component,
                 private juce::ComponentListener
{
public:
    /** Where the schedule lives, what time it is and which page the card opens. The product
        uses the user's shared folder, the wall clock and the build's support page; tests
        substitute their own so they never touch the real user's schedule or wait a week. */
    struct Environment
    {
        std::function<juce::File()> folder;
        std::function<int64_t()> clock;
        juce::String supportPageUrl;

        static Environment fromSystem();
    };

    Reminder();
    explicit Reminder (Environment environmentToUse);
    ~Reminder() override;

    /** Becomes a hidden child of `editorComponent` (above everything added before), follows its
        size and decides whether to show. The component should be an AudioProcessorEditor: any
        other component never shows the card. */
    void attachTo (juce::Component& editorComponent);

    /** The card's bounds for an editor of the given size: at most 418 × 104, 14 pixels from the
        right and bottom edges. */
    static juce::Rectangle<int> cornerBounds (int editorWidth, int editorHeight);

    /** The card's answer buttons: "Don't show again" records `dontShowAgain`; "Support
        QUILLBOURNE" also opens the support page. */
    void respond (bool dontShowAgain, bool openSupportPage);

    bool isEligible() const noexcept { return eligible; }
    bool holdsVisibleLock() const noexcept { return store != nullptr && store->holdsVisibleLock(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr const char* messageText =
        "Enjoying QUILLBOURNE? If my plugins inspire your music, consider supporting my independent "
        "development. Always free. Always fully functional.";

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;

    void reattachTopLevel();
    void updateEligibility();
    bool isEditorOnScreen() const;
    bool isShowingAllowedForProcessor() const;
    void applyCornerBounds();

    Environment environment;
    juce::Component::SafePointer<juce::Component> editor;
    juce::Component::SafePointer<juce::Component> topLevel;
    std::unique_ptr<SupportStateStore> store;
    bool eligible = false;

public:
    juce::TextButton supportButton { "Support QUILLBOURNE" };
    juce::TextButton notNowButton { "Not now" };
    juce::TextButton dontShowAgainButton { "Don't show again" };     // "Could not save" after a failed save
    juce::TextButton closeButton { "X" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Reminder)
};
} // namespace quillbourne::release
