#include "platform/presenter/ProgramWindowFocus.h"

#include <X11/Xatom.h>

namespace {

bool IsWindowOfProcess(Display* display, ::Window window, Atom pidAtom, int64_t processId)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool matches = false;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && count == 1)
        matches = static_cast<int64_t>(*reinterpret_cast<unsigned long*>(data)) == processId;
    if (data)
        XFree(data);
    if (!matches)
        return false;
    // Focus on a window that is not shown is an X error.
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The top-level windows and, as a window manager puts each program window
// into a frame of its own, the frames' children.
::Window FindWindowOfProcess(Display* display, ::Window parent, Atom pidAtom, int64_t processId, int depth)
{
    ::Window root = None, up = None;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return None;
    ::Window found = None;
    for (unsigned int i = 0; i < count && found == None; ++i)
        if (IsWindowOfProcess(display, children[i], pidAtom, processId))
            found = children[i];
    for (unsigned int i = 0; i < count && found == None && depth > 0; ++i)
        found = FindWindowOfProcess(display, children[i], pidAtom, processId, depth - 1);
    if (children)
        XFree(children);
    return found;
}

} // namespace

bool FocusX11WindowOfProcess(Display* display, int64_t processId)
{
    if (!display)
        return false;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const ::Window root = DefaultRootWindow(display);
    const ::Window window = FindWindowOfProcess(display, root, pidAtom, processId, 1);
    if (window == None)
        return false;
    // A window manager decides who has the focus: it is asked; without one
    // the focus is set directly.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1; // from an application
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XFlush(display);
    return true;
}
