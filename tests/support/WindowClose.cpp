/*
 * Finds and closes a program's window over Xlib the way a window manager would. closableWindow
 * opens its own display connection, walks the root window's direct children and returns the first
 * one that takesCloseRequest accepts. sendCloseRequest opens a second connection to deliver the
 * client message. Each function closes its connection before returning, so only the window id
 * passes between them.
 */
#include "WindowClose.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testx {

namespace {

bool takesCloseRequest(Display* x, Window window, Atom deleteWindow)
{
    XWindowAttributes attributes;
    // Windows whose attributes cannot be read are skipped, as are windows that are not viewable.
    if (!XGetWindowAttributes(x, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(x, window, &protocols, &count))
        return false;
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || protocols[i] == deleteWindow;
    // The protocol list is allocated by Xlib and freed here once it has been scanned.
    XFree(protocols);
    return found;
}

} // namespace

unsigned long closableWindow(const std::string& display)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return 0;
    const Atom deleteWindow = XInternAtom(x, "WM_DELETE_WINDOW", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    // Only the root's direct children are checked, and the loop stops at the first match.
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) {
            if (takesCloseRequest(x, children[i], deleteWindow))
                found = children[i];
        }
        XFree(children);
    }
    XCloseDisplay(x);
    return found;
}

bool sendCloseRequest(const std::string& display, unsigned long window)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, X delivers the event to the client that created the window. XSync
    // flushes it before the connection closes.
    const bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
    XSync(x, False);
    XCloseDisplay(x);
    return sent;
}

} // namespace testx
