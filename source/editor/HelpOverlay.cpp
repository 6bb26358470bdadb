#include "HelpOverlay.h"

#include "DuneBinaryData.h"
#include "HelpContent.h"
#include "gui/Palette.h"
#include "release/ReleaseSettings.h"
#include "release/UrlLauncher.h"

namespace dune
{
namespace
{
namespace Palette = embervault::gui::Palette;

// The four tab buttons toggle as one radio group; the number only has to be unique in the overlay.
constexpr int tabRadioGroup = 1612;

// Explicit focus orders: Tab runs selected tab, text, website link, CLOSE.
constexpr int tabFocusOrder = 1;
constexpr int contentFocusOrder = 2;
constexpr int websiteFocusOrder = 3;
constexpr int closeFocusOrder = 4;

constexpr float panelCorner = 14.0f;

bool hasNoModifiers (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    return ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
}
} // namespace

HelpOverlay::HelpOverlay (juce::Colour accent)
    : HelpOverlay (accent, BrandLogo::createWordmark(),
                   juce::Drawable::createFromImageData (DuneBinaryData::logo_icon_white_svg,
                                                        DuneBinaryData::logo_icon_white_svgSize))
{
}

HelpOverlay::HelpOverlay (juce::Colour accent, std::unique_ptr<juce::Drawable> wordmark,
                          std::unique_ptr<juce::Drawable> watermarkPicture)
    : accentColour (accent), watermark (std::move (watermarkPicture))
{
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setTitle ("Dune help and product information");
    setComponentID ("help.overlay");

    content.setMultiLine (true, true);
    content.setReadOnly (false);
    content.setScrollbarsShown (true);
    content.setCaretVisible (false);
    content.setPopupMenuEnabled (false);

    // The panel paints the ground; the text area only adds its words.
    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
        content.setColour (id, juce::Colours::transparentBlack);

    content.setComponentID ("help.content");
    content.setTitle ("Help content");
    content.setExplicitFocusOrder (contentFocusOrder);
    content.addKeyListener (this);
    addAndMakeVisible (content);

    buildTabButtons();

    closeButton.setExplicitFocusOrder (closeFocusOrder);
    closeButton.addKeyListener (this);
    closeButton.setColour (juce::TextButton::buttonColourId, accentColour.withAlpha ((juce::uint8) 71));
    closeButton.setColour (juce::TextButton::textColourOffId, Palette::textPrimary);
    closeButton.onClick = [this] { setVisible (false); };
    addAndMakeVisible (closeButton);

    websiteButton.setButtonText (quillbourne::release::websiteDomain());
    websiteButton.setComponentID ("help.website");
    websiteButton.setTitle ("Open Quillbourne website in your browser");
    websiteButton.setExplicitFocusOrder (websiteFocusOrder);
    websiteButton.addKeyListener (this);
    websiteButton.setColour (juce::TextButton::buttonColourId, Palette::surface);
    websiteButton.setColour (juce::TextButton::textColourOffId, Palette::textSecondary);
    websiteButton.onClick = []
    {
        // A browser that does not open leaves nothing to do here.
        quillbourne::release::openWebPage (quillbourne::release::websiteBaseUrl());
    };
    addAndMakeVisible (websiteButton);

    addChildComponent (aboutActions);

    if (wordmark != nullptr)
    {
        brandLogo = std::make_unique<BrandLogo> (std::move (wordmark),
                                                 juce::RectanglePlacement (juce::RectanglePlacement::xLeft
                                                                           | juce::RectanglePlacement::yMid));
        addChildComponent (*brandLogo);
    }

    selectTab (help::guideTab);
}

HelpOverlay::~HelpOverlay()
{
    content.removeKeyListener (this);
    closeButton.removeKeyListener (this);
    websiteButton.removeKeyListener (this);

    for (auto& tab : tabButtons)
        tab.removeKeyListener (this);
}

void HelpOverlay::buildTabButtons()
{
    for (int i = 0; i < help::numTabs; ++i)
    {
        auto& tab = tabButtons[(size_t) i];
        const auto caption = help::tabCaption (i);

        tab.setButtonText (caption);
        tab.setComponentID ("help.tab." + juce::String (i));
        tab.setTitle (caption + " help tab");
        tab.setDescription ("Use Left/Right arrows to switch sections, Home/End for first/last. Escape closes help.");
        tab.setExplicitFocusOrder (tabFocusOrder);
        tab.addKeyListener (this);
        tab.setClickingTogglesState (true);
        tab.setRadioGroupId (tabRadioGroup);

        // One segmented bar: inner edges joined, outer corners rounded.
        const auto edges = i == 0 ? juce::Button::ConnectedOnRight
                         : i == help::numTabs - 1 ? juce::Button::ConnectedOnLeft
                                                  : juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight;
        tab.setConnectedEdges (edges);

        tab.setColour (juce::TextButton::buttonColourId, Palette::surface);
        tab.setColour (juce::TextButton::buttonOnColourId, accentColour.withAlpha ((juce::uint8) 76));
        tab.setColour (juce::TextButton::textColourOffId, Palette::textSecondary);
        tab.setColour (juce::TextButton::textColourOnId, Palette::textPrimary);

        tab.onClick = [this, i]
        {
            // A click on an unselected tab leaves focus on the overlay (that tab was no focus stop);
            // move it onto the tab now selected, as the arrow keys do.
            const bool focusWasInside = hasKeyboardFocus (true);
            selectTab (i);

            if (focusWasInside)
                tabButtons[(size_t) currentTab].grabKeyboardFocus();
        };

        addAndMakeVisible (tab);
    }
}

void HelpOverlay::selectTab (int tab)
{
    currentTab = juce::jlimit (0, help::numTabs - 1, tab);

    // Roving focus: only the selected tab is a keyboard focus stop.
    for (int k = 0; k < help::numTabs; ++k)
    {
        tabButtons[(size_t) k].setToggleState (k == currentTab, juce::dontSendNotification);
        tabButtons[(size_t) k].setWantsKeyboardFocus (k == currentTab);
    }

    content.setTitle (help::tabCaption (currentTab) + " help content");

    const bool aboutShown = currentTab == help::aboutTab;

    if (brandLogo != nullptr)
        brandLogo->setVisible (aboutShown);

    aboutActions.setVisible (aboutShown);
    websiteButton.setVisible (! aboutShown);   // the ABOUT tab has its own "Website" action

    rebuildContent();
    resized();
}

void HelpOverlay::selectTabAndFocusIt (int tab)
{
    selectTab (tab);
    tabButtons[(size_t) currentTab].grabKeyboardFocus();
}

void HelpOverlay::rebuildContent()
{
    // Appending moves the caret to the end of the text; the view must not chase it.
    content.setScrollToShowCursor (false);
    content.setReadOnly (false);
    content.clear();

    for (const auto& run : help::makeTabRuns (currentTab))
        appendRun (run.text, help::colourFor (run.colour, accentColour), help::fontFor (run));

    content.setReadOnly (true);
    content.setCaretVisible (false);
    content.setCaretPosition (0);
    content.setScrollToShowCursor (true);
    showTopOfText();
}

void HelpOverlay::showTopOfText()
{
    // Moving the caret to 0 scrolls only far enough to show its line, cutting off the text's top
    // margin, and text written while the overlay had no size yet may sit scrolled anywhere. The
    // text area shows its words through a Viewport child: put that at the very top.
    for (auto* child : content.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            viewport->setViewPosition (0, 0);
}

void HelpOverlay::appendRun (const juce::String& text, juce::Colour colour, const juce::Font& font)
{
    // The editor styles inserted text with its current colour and font.
    content.setColour (juce::TextEditor::textColourId, colour);
    content.setFont (font);
    content.insertTextAtCaret (text);
}

void HelpOverlay::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto panelWidth = juce::jmax (0.0f, juce::jmin (w - 64.0f, 664.0f));
    const auto panelHeight = juce::jmax (0.0f, juce::jmin (h - 56.0f, 532.0f));
    panelBounds = { w / 2.0f - panelWidth / 2.0f, h / 2.0f - panelHeight / 2.0f, panelWidth, panelHeight };

    auto area = panelBounds.toNearestInt().reduced (26, 22);

    auto tabRow = area.removeFromTop (30);
    const auto tabWidth = tabRow.getWidth() / help::numTabs;

    for (int i = 0; i < help::numTabs - 1; ++i)
        tabButtons[(size_t) i].setBounds (tabRow.removeFromLeft (tabWidth));

    tabButtons.back().setBounds (tabRow);
    area.removeFromTop (14);

    auto bottomRow = area.removeFromBottom (34);
    closeButton.setBounds (bottomRow.removeFromRight (96));
    bottomRow.removeFromRight (8);
    websiteButton.setBounds (bottomRow.removeFromRight (160));
    area.removeFromBottom (10);

    if (currentTab == help::aboutTab)
    {
        if (brandLogo != nullptr)
        {
            const auto logoRow = area.removeFromTop (34);
            brandLogo->setBounds (logoRow.withWidth (juce::jmin (216, logoRow.getWidth())));
            area.removeFromTop (10);
        }

        aboutActions.setBounds (area.removeFromTop (132));
    }

    const auto textSizeChanged = content.getWidth() != area.getWidth() || content.getHeight() != area.getHeight();
    content.setBounds (area);

    // Text laid out at another size (first placement, or the ABOUT tab's shorter area) starts
    // at its top again.
    if (textSizeChanged)
        showTopOfText();
}

void HelpOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 189));

    g.setColour (Palette::panel);
    g.fillRoundedRectangle (panelBounds, panelCorner);

    if (watermark != nullptr)
    {
        // A faint, oversized mark whose right part is cut off by the panel's edge.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path panelShape;
        panelShape.addRoundedRectangle (panelBounds, panelCorner);
        g.reduceClipRegion (panelShape);

        const auto side = 0.92f * panelBounds.getHeight();
        const auto square = juce::Rectangle<float> (side, side)
                                .withCentre ({ panelBounds.getRight() - 0.3f * side, panelBounds.getCentreY() });
        watermark->drawWithin (g, square, juce::RectanglePlacement::centred, 0.03f);
    }

    g.setColour (accentColour.withAlpha ((juce::uint8) 140));
    g.drawRoundedRectangle ({ panelBounds.getX() + 0.5f, panelBounds.getY() + 0.5f,
                              juce::jmax (0.0f, panelBounds.getWidth() - 1.0f),
                              juce::jmax (0.0f, panelBounds.getHeight() - 1.0f) },
                            panelCorner, 1.4f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 13));
    g.drawLine (panelBounds.getX() + 14.0f, panelBounds.getY() + 2.0f,
                panelBounds.getRight() - 14.0f, panelBounds.getY() + 2.0f, 1.0f);
}

void HelpOverlay::mouseDown (const juce::MouseEvent& event)
{
    // Clicks on the children go to them; this sees only the dimmed area and the panel's ground.
    if (! panelBounds.contains (event.position))
        setVisible (false);
}

bool HelpOverlay::keyPressed (const juce::KeyPress& key)
{
    return handleKey (key);
}

bool HelpOverlay::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    if (handleKey (key))
        return true;

    return origin == &content && moveThroughText (key);
}

bool HelpOverlay::moveThroughText (const juce::KeyPress& key)
{
    // A read-only TextEditor ignores every key but copy and select-all, which would leave
    // keyboard users unable to scroll a long tab. Caret movement is safe to allow: it reads and
    // selects, it never edits.
    const bool isNavigationKey = key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::rightKey)
                              || key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey)
                              || key.isKeyCode (juce::KeyPress::homeKey) || key.isKeyCode (juce::KeyPress::endKey)
                              || key.isKeyCode (juce::KeyPress::pageUpKey) || key.isKeyCode (juce::KeyPress::pageDownKey);

    return isNavigationKey && juce::TextEditorKeyMapper<juce::TextEditor>::invokeKeyFunction (content, key);
}

bool HelpOverlay::handleKey (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey) && hasNoModifiers (key))
    {
        setVisible (false);
        return true;
    }

    auto* focused = getCurrentlyFocusedComponent();

    if (key.isKeyCode (juce::KeyPress::tabKey) && ! key.getModifiers().isCtrlDown() && ! key.getModifiers().isAltDown())
        return moveFocusWithin (! key.getModifiers().isShiftDown());

    const bool focusOnTabBar = focused == this
                            || std::any_of (tabButtons.begin(), tabButtons.end(),
                                            [focused] (const juce::TextButton& tab) { return &tab == focused; });

    if (! focusOnTabBar || ! hasNoModifiers (key))
        return false;

    if (key.isKeyCode (juce::KeyPress::rightKey))
        selectTabAndFocusIt ((currentTab + 1) % help::numTabs);
    else if (key.isKeyCode (juce::KeyPress::leftKey))
        selectTabAndFocusIt ((currentTab + help::numTabs - 1) % help::numTabs);
    else if (key.isKeyCode (juce::KeyPress::homeKey))
        selectTabAndFocusIt (help::guideTab);
    else if (key.isKeyCode (juce::KeyPress::endKey))
        selectTabAndFocusIt (help::aboutTab);
    else
        return false;

    return true;
}

bool HelpOverlay::moveFocusWithin (bool forwards)
{
    // The overlay is modal-looking, so Tab cycles through its own focus stops instead of
    // wandering into the editor's controls hidden beneath the dimmed layer.
    const auto stops = juce::KeyboardFocusTraverser().getAllComponents (this);

    if (stops.empty())
        return false;

    const auto* focused = getCurrentlyFocusedComponent();
    const auto found = std::find (stops.begin(), stops.end(), focused);
    const auto count = (int) stops.size();
    int next = 0;

    if (found == stops.end())
        next = forwards ? 0 : count - 1;
    else
        next = ((int) std::distance (stops.begin(), found) + (forwards ? 1 : count - 1)) % count;

    stops[(size_t) next]->grabKeyboardFocus();
    return true;
}
} // namespace dune
