#include "DesktopWindows.h"

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

#if ! JUCE_MODAL_LOOPS_PERMITTED
namespace juce
{
// The framework's own one-message step of its dispatch loop. Plug-in code is built without modal
// loops, which hides runDispatchLoopUntil; test programs on the plug-in's code still need to pump.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
#endif

namespace testsupport
{
void installQuietXErrorHandler()
{
   #if JUCE_LINUX
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
   #endif
}

void pumpMessages (int milliseconds)
{
   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
   #else
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, milliseconds);

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
   #endif
}

void showOnDesktop (juce::Component& component, juce::Point<int> position)
{
    installQuietXErrorHandler();
    component.setTopLeftPosition (position);
    component.setVisible (true);
    component.addToDesktop (juce::ComponentPeer::windowIsTemporary);

    for (int i = 0; i < 50 && ! component.isShowing(); ++i)
        pumpMessages (10);

    pumpMessages (50);
}

void clickAt (juce::Component& target, juce::Point<int> localPoint, juce::ModifierKeys extraModifiers)
{
    auto* window = target.getTopLevelComponent();
    auto* peer = window->getPeer();
    jassert (peer != nullptr);

    const auto inWindow = window->getLocalPoint (&target, localPoint).toFloat();
    const auto time = juce::Time::currentTimeMillis();
    const auto source = juce::MouseInputSource::InputSourceType::mouse;

    peer->handleMouseEvent (source, inWindow, extraModifiers, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, time);
    peer->handleMouseEvent (source, inWindow, extraModifiers.withFlags (juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 1);
    peer->handleMouseEvent (source, inWindow, extraModifiers, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, time + 2);
    pumpMessages (20);
}

void click (juce::Component& target)
{
    clickAt (target, target.getLocalBounds().getCentre());
}

void pressKey (juce::Component& anyComponentInWindow, const juce::KeyPress& key)
{
    if (auto* peer = anyComponentInWindow.getTopLevelComponent()->getPeer())
        peer->handleKeyPress (key);
    pumpMessages (10);
}
} // namespace testsupport

namespace testsupport
{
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

    fakeMotion (display, -1, screenPosition.x, screenPosition.y, 0);
    flush (display);
    pumpMessages (50);
    fakeButton (display, 1, 1, 0);
    flush (display);
    pumpMessages (30);
    fakeButton (display, 1, 0, 0);
    flush (display);
    closeDisplay (display);
    pumpMessages (100);
    return true;
   #else
    juce::ignoreUnused (screenPosition);
    return false;
   #endif
}
} // namespace testsupport
