// The UI scale fitted to real displays. Each case runs on an X server of its own whose screens
// the test's CTest entry sets (see CMakeLists.txt); the first check makes sure of it. The
// processor keeps the user's choice whatever the display does to the window.

#include "EditorTestSupport.h"

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace
{
juce::Rectangle<int> mainUserArea()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

#if JUCE_LINUX
/** Xlib, loaded at run time as the framework itself loads it. */
struct Xlib
{
    void* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);

    template <typename Function>
    Function get (const char* name) const
    {
        return library != nullptr ? reinterpret_cast<Function> (dlsym (library, name)) : nullptr;
    }
};
#endif

/** Two displays side by side, described the way a window manager describes a desktop without
    RandR: each X screen's root carries its display's area in _NET_WORKAREA, which is how the
    framework finds the displays on such a desktop. Must run before the framework first asks for
    the displays. */
bool announceDisplays (juce::Rectangle<int> first, juce::Rectangle<int> second)
{
   #if JUCE_LINUX
    const Xlib x;
    const auto open = x.get<void* (*) (const char*)> ("XOpenDisplay");
    const auto intern = x.get<unsigned long (*) (void*, const char*, int)> ("XInternAtom");
    const auto rootOf = x.get<unsigned long (*) (void*, int)> ("XRootWindow");
    const auto screens = x.get<int (*) (void*)> ("XScreenCount");
    const auto change = x.get<int (*) (void*, unsigned long, unsigned long, unsigned long, int, int, const unsigned char*, int)> ("XChangeProperty");
    const auto sync = x.get<int (*) (void*, int)> ("XSync");
    const auto close = x.get<int (*) (void*)> ("XCloseDisplay");
    auto* display = open != nullptr ? open (nullptr) : nullptr;

    if (display == nullptr || intern == nullptr || rootOf == nullptr || screens == nullptr || change == nullptr
        || sync == nullptr || close == nullptr || screens (display) < 2)
        return false;

    constexpr unsigned long cardinal = 6;   // XA_CARDINAL
    const auto workArea = intern (display, "_NET_WORKAREA", 0);
    int screen = 0;

    for (const auto area : { first, second })
    {
        const long values[] = { area.getX(), area.getY(), area.getWidth(), area.getHeight() };
        change (display, rootOf (display, screen++), workArea, cardinal, 32, 0, reinterpret_cast<const unsigned char*> (values), 4);
    }

    sync (display, 0);
    close (display);
    return true;
   #else
    juce::ignoreUnused (first, second);
    return false;
   #endif
}

/** Moves a window as a window manager would: through the X server, from another connection,
    so the editor only learns of it from the server's notification. */
bool moveWindowThroughXServer (juce::Component& window, juce::Point<int> topLeft)
{
   #if JUCE_LINUX
    const Xlib x;
    const auto open = x.get<void* (*) (const char*)> ("XOpenDisplay");
    const auto move = x.get<int (*) (void*, unsigned long, int, int)> ("XMoveWindow");
    const auto flush = x.get<int (*) (void*)> ("XFlush");
    const auto close = x.get<int (*) (void*)> ("XCloseDisplay");
    auto* peer = window.getPeer();
    auto* display = open != nullptr ? open (nullptr) : nullptr;

    if (peer == nullptr || display == nullptr || move == nullptr || flush == nullptr || close == nullptr)
        return false;

    move (display, (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), topLeft.x, topLeft.y);
    flush (display);
    close (display);

    for (int i = 0; i < 100 && window.getScreenPosition() != topLeft; ++i)
        testsupport::pumpMessages (10);

    testsupport::pumpMessages (50);
    return window.getScreenPosition() == topLeft;
   #else
    juce::ignoreUnused (window, topLeft);
    return false;
   #endif
}

struct UiScaleOnDisplay : EditorFixture
{
    void expectScreen (int width, int height)
    {
        ASSERT_EQ (mainUserArea(), juce::Rectangle<int> (0, 0, width, height))
            << "this case needs its own " << width << " x " << height << " screen (see tests/editor/CMakeLists.txt)";
    }

    /** The user's 1.25 shown in full (1125 × 895) and still what the processor keeps. */
    void expectTheUsersFullScale (const dune::DuneEditor& e)
    {
        EXPECT_FLOAT_EQ (e.getUiScale(), 1.25f);
        EXPECT_EQ (e.getLocalBounds(), juce::Rectangle<int> (1125, 895));
        EXPECT_FLOAT_EQ (processor.getUiScale(), 1.25f);
    }

    /** The 1000 × 800 main display with a 1920 × 1080 one to its right (see announceDisplays). */
    void expectTwoDisplays()
    {
        ASSERT_TRUE (announceDisplays ({ 0, 0, 1000, 800 }, { 1000, 0, 1920, 1080 }))
            << "this case needs two X screens without RandR (see tests/editor/CMakeLists.txt)";
        const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
        ASSERT_EQ (displays.size(), 2);
        ASSERT_EQ (displays[0].userArea, juce::Rectangle<int> (0, 0, 1000, 800));
        ASSERT_EQ (displays[1].userArea, juce::Rectangle<int> (1000, 0, 1920, 1080));
    }
};
} // namespace

TEST_F (UiScaleOnDisplay, FitsTheStoredScaleToTheDisplay)
{
    ASSERT_NO_FATAL_FAILURE (expectScreen (1000, 800));
    processor.setUiScale (1.25f);

    auto& e = openEditor();
    testsupport::showOnDesktop (e);

    // min (800 / 716, 1000 / 900) = 1.111…, but the user's 1.25 stays what the project keeps.
    EXPECT_FLOAT_EQ (e.getUiScale(), 1000.0f / 900.0f);
    EXPECT_EQ (e.getWidth(), 1000);
    EXPECT_EQ (e.getHeight(), 796);
    EXPECT_EQ (widget<juce::Component> (e, "scaledContent").getTransform().mat00, e.getUiScale());
    EXPECT_FLOAT_EQ (e.getRequestedUiScale(), 1.25f);
    EXPECT_FLOAT_EQ (processor.getUiScale(), 1.25f);
}

TEST_F (UiScaleOnDisplay, LargestStoredScaleFitsAndSetStaysOnScreen)
{
    ASSERT_NO_FATAL_FAILURE (expectScreen (1000, 700));
    processor.setUiScale (2.0f);

    auto& e = openEditor();
    testsupport::showOnDesktop (e);

    // 700 / 716: the whole window, SET at its top right included, lies on the display.
    EXPECT_NEAR (e.getUiScale(), 700.0f / 716.0f, 1.0e-5f);
    EXPECT_TRUE (mainUserArea().contains (e.getScreenBounds())) << e.getScreenBounds().toString();
    EXPECT_TRUE (mainUserArea().contains (widget<juce::TextButton> (e, "menuButton").getScreenBounds())) << widget<juce::TextButton> (e, "menuButton").getScreenBounds().toString();
    EXPECT_FLOAT_EQ (processor.getUiScale(), 2.0f);

    // SET answers a real click there.
    int menusOpened = 0;
    widget<juce::TextButton> (e, "menuButton").onClick = [&] { ++menusOpened; };
    testsupport::click (widget<juce::TextButton> (e, "menuButton"));
    EXPECT_EQ (menusOpened, 1);
}

TEST_F (UiScaleOnDisplay, UsersScaleShowsInFullOnALargeDisplay)
{
    ASSERT_NO_FATAL_FAILURE (expectScreen (1920, 1080));
    processor.setUiScale (1.25f);

    auto& e = openEditor();
    testsupport::showOnDesktop (e);

    expectTheUsersFullScale (e);
}

TEST_F (UiScaleOnDisplay, FirstShownOnTheLargerDisplayShowsTheUsersScale)
{
    ASSERT_NO_FATAL_FAILURE (expectTwoDisplays());
    processor.setUiScale (1.25f);

    // Built before it is on any screen, the editor can only fit to the main display.
    auto& e = openEditor();
    EXPECT_FLOAT_EQ (e.getUiScale(), 1000.0f / 900.0f);

    testsupport::showOnDesktop (e, { 1100, 100 });   // on the second display only
    expectTheUsersFullScale (e);
}

TEST_F (UiScaleOnDisplay, MovedToTheLargerDisplayShowsTheUsersScale)
{
    ASSERT_NO_FATAL_FAILURE (expectTwoDisplays());
    processor.setUiScale (1.25f);

    auto& e = openEditor();
    testsupport::showOnDesktop (e, { 0, 0 });
    ASSERT_FLOAT_EQ (e.getUiScale(), 1000.0f / 900.0f);

    ASSERT_TRUE (moveWindowThroughXServer (e, { 1100, 100 }));
    expectTheUsersFullScale (e);
}

TEST_F (UiScaleOnDisplay, AdvancedPanelShrinksTheScaleAndClosingRestoresTheFit)
{
    ASSERT_NO_FATAL_FAILURE (expectScreen (1366, 700));
    processor.setUiScale (1.0f);
    auto& e = openEditor();
    testsupport::showOnDesktop (e);

    // Closed, the 716-pixel canvas already needs 700 / 716.
    const float closedFit = 700.0f / 716.0f;
    EXPECT_NEAR (e.getUiScale(), closedFit, 1.0e-5f);

    testsupport::click (widget<juce::TextButton> (e, "advancedButton"));
    ASSERT_TRUE (e.isAdvancedOpen());
    EXPECT_NEAR (e.getUiScale(), 700.0f / 852.0f, 1.0e-5f);   // 0.82
    EXPECT_EQ (e.getHeight(), 700);
    EXPECT_EQ (e.getWidth(), juce::roundToInt (900.0f * 700.0f / 852.0f));
    EXPECT_FLOAT_EQ (processor.getUiScale(), 1.0f);

    testsupport::click (widget<juce::TextButton> (e, "advancedButton"));
    ASSERT_FALSE (e.isAdvancedOpen());
    EXPECT_NEAR (e.getUiScale(), closedFit, 1.0e-5f);
    EXPECT_EQ (e.getHeight(), 700);
    EXPECT_EQ (e.getWidth(), juce::roundToInt (900.0f * closedFit));
    EXPECT_FLOAT_EQ (processor.getUiScale(), 1.0f);
}

TEST_F (UiScaleOnDisplay, WrapperStripAboveTheEditorCountsInTheFit)
{
    ASSERT_NO_FATAL_FAILURE (expectScreen (1000, 800));
    processor.setUiScale (1.25f);
    auto& e = openEditor();
    testsupport::showOnDesktop (e);

    // A 40-pixel strip above the canvas: 800 / (716 + 40) is now tighter than 1000 / 900.
    e.setExtraCanvasHeight (40);
    EXPECT_NEAR (e.getUiScale(), 800.0f / 756.0f, 1.0e-5f);
    EXPECT_EQ (e.getHeight(), juce::roundToInt (716.0f * 800.0f / 756.0f));
    EXPECT_LE (juce::roundToInt (756.0f * e.getUiScale()), 800);

    e.setExtraCanvasHeight (0);
    EXPECT_FLOAT_EQ (e.getUiScale(), 1000.0f / 900.0f);
    EXPECT_FLOAT_EQ (processor.getUiScale(), 1.25f);
}

TEST_F (UiScaleOnDisplay, RequestsAreClampedToTheScaleRange)
{
    ASSERT_NO_FATAL_FAILURE (expectScreen (3840, 2160));
    auto& e = openEditor();

    const struct { float requested, expected; } cases[] = {
        { 3.0f, 2.0f }, { 0.5f, 0.75f }, { 1.5f, 1.5f }, { 2.0f, 2.0f }, { 0.75f, 0.75f },
        { std::numeric_limits<float>::quiet_NaN(), 1.0f }, { 0.0f, 0.75f }, { 7.0f, 2.0f }, { -1.0f, 0.75f },
        { std::numeric_limits<float>::infinity(), 1.0f },
    };

    for (const auto& c : cases)
    {
        e.applyUiScale (c.requested);
        EXPECT_FLOAT_EQ (e.getUiScale(), c.expected) << "requested " << c.requested;
        EXPECT_FLOAT_EQ (processor.getUiScale(), c.expected) << "requested " << c.requested;
        EXPECT_EQ (e.getWidth(), juce::roundToInt (900.0f * c.expected));
        EXPECT_EQ (e.getHeight(), juce::roundToInt (716.0f * c.expected));
        // The canvas itself never changes: the scale is one transform on the container.
        EXPECT_EQ (widget<juce::Component> (e, "scaledContent").getBounds(), juce::Rectangle<int> (0, 0, 900, 716));
    }
}

TEST_F (UiScaleOnDisplay, LargestSizeIsFittedToTheDisplayHeight)
{
    ASSERT_NO_FATAL_FAILURE (expectScreen (1920, 1080));
    auto& e = openEditor();
    testsupport::showOnDesktop (e);

    e.applyUiScale (2.0f);

    EXPECT_NEAR (e.getUiScale(), 1080.0f / 716.0f, 1.0e-5f);   // 1.508…
    EXPECT_EQ (e.getHeight(), 1080);
    EXPECT_FLOAT_EQ (processor.getUiScale(), 2.0f);
}

TEST_F (UiScaleOnDisplay, HoverBubbleKeepsItsTextSizeAtScaleTwo)
{
    ASSERT_NO_FATAL_FAILURE (expectScreen (3840, 2160));
    auto& e = openEditor();
    testsupport::showOnDesktop (e);

    const auto atScale = [&] (float scale) {
        e.applyUiScale (scale);
        EXPECT_FLOAT_EQ (e.getUiScale(), scale);
        const auto m = e.getLocalPoint (e.findSwitch ("invert"), e.findSwitch ("invert")->getLocalBounds().getCentre());
        widget<dune::InfoBubble> (e, "infoBubble").setText ({});
        e.updateHoverHelp (true, m);
        EXPECT_TRUE (widget<dune::InfoBubble> (e, "infoBubble").isVisible());
        return widget<dune::InfoBubble> (e, "infoBubble").getBounds().withZeroOrigin();
    };

    const auto atOne = atScale (1.0f);
    const auto atTwo = atScale (2.0f);
    EXPECT_EQ (atOne, atTwo);     // the controls doubled, the bubble did not
    EXPECT_TRUE (widget<dune::InfoBubble> (e, "infoBubble").getTransform().isIdentity());
}

TEST_F (UiScaleOnDisplay, DisplayTooSmallGetsTheSmallestScale)
{
    ASSERT_NO_FATAL_FAILURE (expectScreen (640, 480));
    processor.setUiScale (1.5f);
    auto& e = openEditor();

    // 480 / 716 is below the smallest scale: the window takes the smallest, 0.75, and overhangs
    // the display as little as it can; the user's 1.5 is kept for a larger display.
    EXPECT_FLOAT_EQ (e.getUiScale(), 0.75f);
    EXPECT_EQ (e.getWidth(), 675);
    EXPECT_EQ (e.getHeight(), 537);
    EXPECT_FLOAT_EQ (processor.getUiScale(), 1.5f);

    e.applyUiScale (2.0f);
    EXPECT_FLOAT_EQ (e.getUiScale(), 0.75f);
    EXPECT_EQ (e.getHeight(), 537);
    EXPECT_FLOAT_EQ (processor.getUiScale(), 2.0f);
}
