/*
 * Finds another program's window by walking the X server's window tree and types a key into it
 * with synthetic events. Both public functions go through withWindow, which opens a display
 * connection, looks the title up, runs the caller's action and closes the connection again, so no
 * connection outlives one lookup. The X functions come from a table of pointers filled once, on
 * first use; when one of them is missing, both functions return false.
 */
#include "ScreenKeys.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace testsupport
{
namespace
{
/** libX11 and libXtst opened at run time, as the other X helpers do, so that test programs
    link no X library of their own. */
struct XLibraries
{
    // The two handles must stay declared before the function pointers: members are initialised in
    // declaration order, and each find() below reads one of them.
    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    void* xtst = dlopen ("libXtst.so.6", RTLD_LAZY | RTLD_GLOBAL);

    template <typename Function>
    Function find (void* library, const char* name) const
    {
        // A library that did not open and a symbol it lacks both end as a null pointer, which
        // usable() checks for before any call.
        return library != nullptr ? reinterpret_cast<Function> (dlsym (library, name)) : nullptr;
    }

    decltype (&XOpenDisplay) openDisplay = find<decltype (&XOpenDisplay)> (x11, "XOpenDisplay");
    decltype (&XCloseDisplay) closeDisplay = find<decltype (&XCloseDisplay)> (x11, "XCloseDisplay");
    decltype (&XDefaultRootWindow) rootWindow = find<decltype (&XDefaultRootWindow)> (x11, "XDefaultRootWindow");
    decltype (&XQueryTree) queryTree = find<decltype (&XQueryTree)> (x11, "XQueryTree");
    decltype (&XGetWMName) windowName = find<decltype (&XGetWMName)> (x11, "XGetWMName");
    decltype (&XFree) free = find<decltype (&XFree)> (x11, "XFree");
    decltype (&XGetWindowAttributes) attributes = find<decltype (&XGetWindowAttributes)> (x11, "XGetWindowAttributes");
    decltype (&XSetInputFocus) setFocus = find<decltype (&XSetInputFocus)> (x11, "XSetInputFocus");
    decltype (&XRaiseWindow) raise = find<decltype (&XRaiseWindow)> (x11, "XRaiseWindow");
    decltype (&XStringToKeysym) keysym = find<decltype (&XStringToKeysym)> (x11, "XStringToKeysym");
    decltype (&XKeysymToKeycode) keycode = find<decltype (&XKeysymToKeycode)> (x11, "XKeysymToKeycode");
    decltype (&XSync) sync = find<decltype (&XSync)> (x11, "XSync");

    using FakeKey = int (*) (Display*, unsigned int, Bool, unsigned long);
    FakeKey fakeKey = find<FakeKey> (xtst, "XTestFakeKeyEvent");

    bool usable() const
    {
        return openDisplay && closeDisplay && rootWindow && queryTree && windowName && free && attributes
            && setFocus && raise && keysym && keycode && sync && fakeKey;
    }
};

const XLibraries& libraries()
{
    static const XLibraries libs;
    return libs;
}

// Searches depth first below `parent`, which is not tested itself, and returns 0 when nothing
// matches. The recursion is needed because a window manager may wrap a program's window in a frame
// of its own, leaving the titled window deeper than the root's children.
Window findWindow (Display* display, Window parent, const juce::String& title)
{
    const auto& x = libraries();
    Window root = 0, parentOut = 0, * children = nullptr;
    unsigned int count = 0;

    if (x.queryTree (display, parent, &root, &parentOut, &children, &count) == 0)
        return 0;

    Window found = 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        // JUCE stores titles as UTF-8 text, which XFetchName does not return.
        XTextProperty name {};
        XWindowAttributes attributes {};

        if (x.windowName (display, children[i], &name) != 0 && name.value != nullptr)
        {
            // The property carries its length in nitems, so the text is built from that count. The
            // buffer belongs to Xlib and is released as soon as the comparison is done.
            const auto matches = title == juce::String::fromUTF8 (reinterpret_cast<const char*> (name.value), (int) name.nitems);
            x.free (name.value);

            // Only a viewable window counts, since XSetInputFocus raises an X error for one that
            // is not. A match that is still unmapped is passed over, so waitForWindowTitled keeps
            // polling until it shows.
            if (matches && x.attributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                found = children[i];
        }

        if (found == 0)
            found = findWindow (display, children[i], title);
    }

    if (children != nullptr)
        x.free (children);

    return found;
}

/** Runs `action` with an open display and the window, if both exist. */
template <typename Action>
bool withWindow (const juce::String& title, Action&& action)
{
    const auto& x = libraries();

    if (! x.usable())
        return false;

    auto* display = x.openDisplay (nullptr);

    if (display == nullptr)
        return false;

    const auto window = findWindow (display, x.rootWindow (display), title);
    // With no window found, the action is skipped and the result is false. The action must not
    // keep the display pointer, which is closed on the next line.
    const auto done = window != 0 && action (display, window);
    x.closeDisplay (display);
    return done;
}
} // namespace

bool waitForWindowTitled (const juce::String& title, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < end)
    {
        // Each round is a complete new lookup, so a window created after the wait began is found.
        // With a timeout of 250 ms, that means looks at roughly 0, 100 and 200 ms.
        if (withWindow (title, [] (Display*, Window) { return true; }))
            return true;

        juce::Thread::sleep (100);
    }

    return false;
}

bool pressKeyInWindowTitled (const juce::String& title, const char* keySymbolName)
{
    return withWindow (title, [keySymbolName] (Display* display, Window window)
    {
        const auto& x = libraries();
        // The result is 0 for a name X does not know or a symbol that no key of the current
        // keyboard map produces; nothing is raised or focused then.
        const auto code = x.keycode (display, x.keysym (keySymbolName));

        if (code == 0)
            return false;

        // What a window manager does when the user clicks the window: raise it and focus it.
        x.raise (display, window);
        x.setFocus (display, window, RevertToParent, CurrentTime);
        // Xlib buffers requests, so XSync sends them and waits until the server has processed
        // them. The pause after it gives the other program time to handle its focus event before
        // the key arrives.
        x.sync (display, False);
        juce::Thread::sleep (100);

        // XTEST names no target window: the event goes wherever the focus is, which is why the
        // focus had to be set first.
        x.fakeKey (display, code, True, 0);
        x.sync (display, False);
        juce::Thread::sleep (30);
        // The release must follow on every path that sent the press, or the server would go on
        // treating the key as held down.
        x.fakeKey (display, code, False, 0);
        x.sync (display, False);
        return true;
    });
}
} // namespace testsupport
