/*
 * Opens real windows for tests and feeds them input, by two routes. Most calls hand mouse, wheel
 * and key events straight to the window's JUCE peer, so the component must already be showing.
 * clickOnScreen() instead asks the X server to produce the click. Handlers often finish their work
 * in later messages, which is why most input calls pump the message loop before they return.
 */
#include "DesktopWindows.h"

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace juce
{
// The framework's own one-message step of its dispatch loop (declared only inside its source).
// Plug-in code is built without modal loops, which hides runDispatchLoopUntil; test programs on
// the plug-in's code still need to pump, and every program needs to drain without waiting.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace testsupport
{
void installQuietXErrorHandler()
{
   #if JUCE_LINUX
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    // Looked up at run time, so the program needs no link to X11, and void pointers take the place
    // of Xlib's types. The library is never closed, since the handler must stay installed. The
    // handler returns, so the program carries on after an X error.
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
   #endif
}

bool hasDisplay()
{
    return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

void pumpMessages (int milliseconds)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
   #else
    // A negative time counts as zero, and then no message is handled.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, milliseconds);

    // Handles waiting messages back to back and sleeps a millisecond only when there are none. The
    // clock is read between messages, so one slow message can overrun the time.
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
   #endif
}

void drainMessages()
{
    // Bounded, so that a message that keeps posting itself cannot hang a test.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

void showOnDesktop (juce::Component& component, juce::Point<int> position)
{
    installQuietXErrorHandler();
    component.setTopLeftPosition (position);
    component.setVisible (true);
    component.addToDesktop (juce::ComponentPeer::windowIsTemporary);

    // Waits at most 50 rounds of 10 ms, about half a second, then goes on even if the window is
    // not showing.
    for (int i = 0; i < 50 && ! component.isShowing(); ++i)
        pumpMessages (10);

    // Gives the new window time for its first messages, such as paints.
    pumpMessages (50);
}

namespace
{
    juce::ComponentPeer& peerOf (juce::Component& target)
    {
        // Only the top-level component owns a window, so a nested target has to go through it.
        auto* peer = target.getTopLevelComponent()->getPeer();
        jassert (peer != nullptr);     // the component must be showing in a window
        return *peer;
    }

    // The peer expects positions relative to the window: a point (5, 5) in a child placed at (20,
    // 10) becomes (25, 15).
    juce::Point<float> inWindow (juce::Component& target, juce::Point<int> localPoint)
    {
        return target.getTopLevelComponent()->getLocalPoint (&target, localPoint).toFloat();
    }

    void sendMouse (juce::Component& target, juce::Point<int> localPoint, juce::ModifierKeys modifiers, juce::int64 time)
    {
        peerOf (target).handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow (target, localPoint),
                                          modifiers, juce::MouseInputSource::defaultPressure,
                                          juce::MouseInputSource::defaultOrientation, time);
    }
} // namespace

// JUCE works out press and release from changes in the button flags: none, left button, none. The
// first event puts the pointer over the target before the press, and the rising times keep the
// three in order.
void clickAt (juce::Component& target, juce::Point<int> localPoint, juce::ModifierKeys extraModifiers)
{
    const auto time = juce::Time::currentTimeMillis();
    sendMouse (target, localPoint, extraModifiers, time);
    sendMouse (target, localPoint, extraModifiers.withFlags (juce::ModifierKeys::leftButtonModifier), time + 1);
    sendMouse (target, localPoint, extraModifiers, time + 2);
    pumpMessages (20);
}

void click (juce::Component& target)
{
    clickAt (target, target.getLocalBounds().getCentre());
}

// Does not pump, so anything the move triggers asynchronously waits for the next pump.
void movePointerTo (juce::Component& target, juce::Point<int> localPoint)
{
    sendMouse (target, localPoint, {}, juce::Time::currentTimeMillis());
}

void scrollWheelAt (juce::Component& target, juce::Point<int> localPoint, float deltaY)
{
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    peerOf (target).handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inWindow (target, localPoint),
                                      juce::Time::currentTimeMillis(), details);
}

bool pressKey (juce::Component& anyComponentInWindow, const juce::KeyPress& key)
{
    // The answer is kept before pumping, and the component is not touched afterwards, since the
    // key may have closed its window.
    const auto consumed = peerOf (anyComponentInWindow).handleKeyPress (key);
    pumpMessages (10);
    return consumed;
}

bool clickOnScreen (juce::Point<int> screenPosition)
{
   #if JUCE_LINUX
    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    using Flush = int (*) (void*);
    using FakeMotion = int (*) (void*, int, int, int, unsigned long);
    using FakeButton = int (*) (void*, unsigned int, int, unsigned long);

    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    auto* xtst = dlopen ("libXtst.so.6", RTLD_LAZY | RTLD_GLOBAL);
    // Both libraries and all five functions are needed; if one is missing, the result is false and
    // nothing has been sent.
    if (x11 == nullptr || xtst == nullptr)
        return false;

    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
    auto flush = reinterpret_cast<Flush> (dlsym (x11, "XFlush"));
    auto fakeMotion = reinterpret_cast<FakeMotion> (dlsym (xtst, "XTestFakeMotionEvent"));
    auto fakeButton = reinterpret_cast<FakeButton> (dlsym (xtst, "XTestFakeButtonEvent"));
    if (openDisplay == nullptr || closeDisplay == nullptr || flush == nullptr || fakeMotion == nullptr || fakeButton == nullptr)
        return false;

    auto* display = openDisplay (nullptr);
    if (display == nullptr)
        return false;

    // Screen -1 means the screen the pointer is on, and the last argument is a delay of zero.
    fakeMotion (display, -1, screenPosition.x, screenPosition.y, 0);
    // Xlib buffers requests, so without a flush the server might not see the move before the pump
    // that should handle its effects.
    flush (display);
    pumpMessages (50);
    // Button 1 is the left one; the third argument is 1 for press and 0 for release.
    fakeButton (display, 1, 1, 0);
    flush (display);
    pumpMessages (30);
    fakeButton (display, 1, 0, 0);
    flush (display);
    closeDisplay (display);
    pumpMessages (100);
    // Says that the click was sent, not that a component reacted to it.
    return true;
   #else
    juce::ignoreUnused (screenPosition);
    return false;
   #endif
}
} // namespace testsupport
