/*
 * Exchanges file lists with other X11 programs through the clipboard and through drag and drop
 * (XDND). A thread with its own display connection and a hidden window does the X work between
 * start and stop. The public functions leave their wishes in one shared state under a mutex and
 * wake the thread through a pipe; the thread carries them out, then serves X events and steps a
 * running drag. A read makes its caller wait on a condition variable, while offers and drags
 * return at once. StartDesktopClipboard must succeed before the others have any effect.
 */
#include "platform/presenter/DesktopClipboard.h"

#include "platform/user/DropFiles.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace tev::presenter {
namespace {

constexpr auto kReadLimit = std::chrono::seconds(2);
// How long a dropped drag is kept for a target that does not report that it has finished.
constexpr auto kDropLimit = std::chrono::seconds(5);
// The poll timeout during a drag, and so the longest pause between two looks at the pointer.
constexpr int kDragStepMs = 20;
constexpr long kDndVersion = 5;

// StartDesktopClipboard fills these by position, so the order here and the order there must match.
struct ClipboardAtoms {
    Atom clipboard, targets, uriList, gnomeFiles, property;
    Atom dndSelection, dndAware, dndEnter, dndPosition, dndStatus, dndLeave, dndDrop, dndFinished, dndActionCopy;
};

// A drag of files from the program to another program's window under the
// pointer, step by step while the first button is held.
struct DesktopDrag {
    // True from StartDesktopDrag until EndDrag; no second drag starts meanwhile.
    bool running = false;
    // Set until the thread has claimed the drag selection for this drag.
    bool requested = false;
    std::string uriList;
    ::Window target = None;
    // The current target's latest status answer; cleared when the pointer moves on to another
    // target.
    bool accepted = false;
    // After the drop, until the target says it is finished or the time is up.
    bool dropped = false;
    std::chrono::steady_clock::time_point dropLimit;
};

// The state shared by the callers and the clipboard thread. While the thread runs, it alone makes
// Xlib calls on display; callers change fields under the mutex and call Wake.
struct DesktopClipboard {
    Display* display = nullptr;
    ::Window window = 0;
    // The program's own window, which answers only on the thread that waits
    // for the answer: never asked.
    ::Window programWindow = 0;
    ClipboardAtoms atoms{};
    int wakePipe[2] = {-1, -1};
    std::thread thread;

    std::mutex mutex;
    std::condition_variable answered;
    bool running = false;
    // What is offered, in both forms; a new offer waits to be made.
    std::string uriList, gnomeFiles;
    // Set by OfferDesktopFiles and cleared by the thread, which then claims the clipboard. Two
    // offers in quick succession may lead to a single claim, which serves the newer texts.
    bool offerPending = false;
    // A read asked for and its answer; a read's number tells a late answer
    // of an abandoned one from the current one's.
    unsigned readAsked = 0, readDone = 0;
    // The current read is already under way, so later passes of the loop do not ask the owner
    // again.
    bool readStarted = false;
    Atom readTarget = None;
    std::vector<std::string> readPaths;
    bool readMove = false;
    DesktopDrag drag;
};

DesktopClipboard& C()
{
    static DesktopClipboard clipboard;
    return clipboard;
}

// Puts a byte in the pipe so that poll returns and the loop looks at the shared state again. The
// byte's value has no meaning.
void Wake(DesktopClipboard& c)
{
    const char byte = 1;
    (void)!write(c.wakePipe[1], &byte, 1);
}

// The first line is the action, then one URI per line with no line end after the last: "cut",
// newline, URI, newline, URI.
std::string GnomeFilesText(const std::vector<std::string>& paths, bool move)
{
    std::string text = move ? "cut" : "copy";
    for (const std::string& path : paths)
        text += "\n" + FileUriOf(path);
    return text;
}

// The text/uri-list format ends every line with CR LF, including the last.
std::string UriListText(const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths)
        text += FileUriOf(path) + "\r\n";
    return text;
}

// Another program asks for the selection in one of its forms.
void ServeRequest(DesktopClipboard& c, const XSelectionRequestEvent& request)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    // Older clients may send no property; by convention the target's name then serves as the
    // property.
    const Atom property = request.property != None ? request.property : request.target;
    std::string text;
    {
        // Copied under the lock because a caller may replace the offer while the reply is being
        // built.
        std::lock_guard lock(c.mutex);
        text = request.selection == c.atoms.dndSelection ? c.drag.uriList
               : request.target == c.atoms.uriList       ? c.uriList
                                                         : c.gnomeFiles;
    }
    // The drag selection is served as a URI list and nothing else. EndDrag clears that list, so a
    // request arriving after the drag has ended is refused.
    if (request.selection == c.atoms.dndSelection && request.target == c.atoms.uriList && !text.empty()) {
        XChangeProperty(c.display, request.requestor, property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
        reply.property = property;
    } else if (request.selection == c.atoms.clipboard && request.target == c.atoms.targets) {
        // TARGETS asks which forms are on offer. Xlib takes format 32 data as an array of longs,
        // which is what Atom values are.
        const Atom offered[] = {c.atoms.targets, c.atoms.uriList, c.atoms.gnomeFiles};
        XChangeProperty(c.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 3);
        reply.property = property;
    } else if (request.selection == c.atoms.clipboard &&
               (request.target == c.atoms.uriList || request.target == c.atoms.gnomeFiles) && !text.empty()) {
        XChangeProperty(c.display, request.requestor, property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
        reply.property = property;
    }
    XSendEvent(c.display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
}

// Setting readDone to readAsked is what the waiting ReadDesktopFiles tests for, so the results are
// stored first, under the same lock. It takes the mutex itself and must be called without it.
void FinishRead(DesktopClipboard& c, std::vector<std::string> paths, bool move)
{
    std::lock_guard lock(c.mutex);
    c.readPaths = std::move(paths);
    c.readMove = move;
    c.readDone = c.readAsked;
    c.readStarted = false;
    c.answered.notify_all();
}

// The owner answered a read: the gnome form names the cut; a refusal of it
// asks for the plain URI list next.
void TakeReadAnswer(DesktopClipboard& c, const XSelectionEvent& answer)
{
    if (answer.property == None) {
        if (answer.target == c.atoms.gnomeFiles) {
            // The read stays marked as started, so the loop does not begin it again; the answer to
            // this second request comes back to this function.
            XConvertSelection(c.display, c.atoms.clipboard, c.atoms.uriList, c.atoms.property, c.window, CurrentTime);
            return;
        }
        // The plain list was refused as well, so the read ends with no files.
        FinishRead(c, {}, false);
        return;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length is counted in 32-bit units, so up to 4 MiB is read. True deletes the property
    // once it has been read to its end, leaving it free for the next answer.
    if (XGetWindowProperty(c.display, c.window, c.atoms.property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    // The gnome form starts with its action; an owner that answers every
    // form with its URI list has none.
    bool move = false;
    if (answer.target == c.atoms.gnomeFiles) {
        // Without a newline, find returns npos, and min turns that into the text's length, so the
        // whole text is taken as the action.
        const size_t firstLine = std::min(text.find('\n'), text.size());
        const std::string action = text.substr(0, firstLine);
        move = action == "cut";
        // "cut", newline, URI gives a move and leaves the newline and the URI. A text whose first
        // line is no action is kept whole, because that line may be a URI.
        if (move || action == "copy")
            text.erase(0, firstLine);
    }
    FinishRead(c, PathsOfUriList(text), move);
}

// XDND messages carry five longs, and the first one names the sender's window, which the target
// uses for its replies.
void SendDndMessage(DesktopClipboard& c, ::Window target, Atom type, long l1, long l2, long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = c.display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(c.window);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(c.display, target, False, NoEventMask, &event);
}

// The innermost window under the root point that takes drops (XdndAware),
// other than the program's; None for none.
::Window DropTargetAt(DesktopClipboard& c, int rootX, int rootY)
{
    const ::Window root = DefaultRootWindow(c.display);
    ::Window found = None;
    // Goes down from the root one child at a time and remembers the deepest aware window. The walk
    // is needed because window managers often wrap a program's window in a frame: with root,
    // frame, aware window and a plain button inside it, the result is the aware window.
    for (::Window at = root;;) {
        int x = 0, y = 0;
        ::Window child = None;
        if (!XTranslateCoordinates(c.display, root, at, rootX, rootY, &x, &y, &child) || child == None)
            break;
        at = child;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(c.display, at, c.atoms.dndAware, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            data && count > 0)
            found = at;
        if (data)
            XFree(data);
    }
    // Over the program's own window the drag counts as having no target.
    return found == c.programWindow || found == c.window ? None : found;
}

// Returns the whole drag to its start state, which also allows a new one. It locks the mutex, so
// the caller must not hold it.
void EndDrag(DesktopClipboard& c)
{
    std::lock_guard lock(c.mutex);
    c.drag = DesktopDrag{};
}

// One step of a running drag: the target under the pointer is told of the
// files and the point; when the button goes up an accepting target gets the
// drop, any other is left.
void StepDrag(DesktopClipboard& c)
{
    DesktopDrag& d = c.drag;
    // Nothing more is sent after the drop; the drag just waits for the target's finished message
    // or the time limit.
    if (d.dropped) {
        if (std::chrono::steady_clock::now() > d.dropLimit)
            EndDrag(c);
        return;
    }
    ::Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(c.display, DefaultRootWindow(c.display), &root, &child, &rootX, &rootY, &x, &y, &buttons)) {
        EndDrag(c);
        return;
    }
    if (!(buttons & Button1Mask)) {
        // A drop is sent only when the latest status said yes. Otherwise the target is told that
        // the pointer has left, so it can remove its highlight.
        if (d.target != None && d.accepted) {
            SendDndMessage(c, d.target, c.atoms.dndDrop, 0, CurrentTime, 0, 0);
            d.dropped = true;
            d.dropLimit = std::chrono::steady_clock::now() + kDropLimit;
            return;
        }
        if (d.target != None)
            SendDndMessage(c, d.target, c.atoms.dndLeave, 0, 0, 0, 0);
        EndDrag(c);
        return;
    }
    const ::Window target = DropTargetAt(c, rootX, rootY);
    // The old target gets its leave before the new one gets its enter. Clearing accepted keeps the
    // old target's yes from allowing a drop on the new one.
    if (target != d.target) {
        if (d.target != None)
            SendDndMessage(c, d.target, c.atoms.dndLeave, 0, 0, 0, 0);
        d.target = target;
        d.accepted = false;
        // The version goes in the top byte: 5 << 24 is 0x05000000. The clear lowest bit says that
        // the types all fit in the three fields after it, of which one is used.
        if (target != None)
            SendDndMessage(c, target, c.atoms.dndEnter, kDndVersion << 24, long(c.atoms.uriList), None, None);
    }
    // Sent on each step, even when the pointer rests. The root point is packed into one long:
    // (300, 200) becomes 300 * 65536 + 200 = 19661000. The mask keeps a negative y from
    // overwriting x.
    if (target != None)
        SendDndMessage(c, target, c.atoms.dndPosition, 0, (long(rootX) << 16) | (rootY & 0xFFFF), CurrentTime,
                       long(c.atoms.dndActionCopy));
}

void TakeDndMessage(DesktopClipboard& c, const XClientMessageEvent& message)
{
    DesktopDrag& d = c.drag;
    // The first long names the window that answers. A late status from a target already left must
    // not change the current one, and with no target nothing matches.
    if (message.format != 32 || ::Window(message.data.l[0]) != d.target || d.target == None)
        return;
    // Bit 0 of the status flags says whether the target would take a drop.
    if (message.message_type == c.atoms.dndStatus)
        d.accepted = (message.data.l[1] & 1) != 0;
    else if (message.message_type == c.atoms.dndFinished)
        EndDrag(c);
}

void RunPendingCommands(DesktopClipboard& c)
{
    bool offer = false, read = false;
    {
        std::lock_guard lock(c.mutex);
        // The flags are taken under the lock and acted on after it is released: FinishRead below
        // locks the same mutex, which is not recursive.
        offer = std::exchange(c.offerPending, false);
        // A read is due when its number has not been answered and no request for it is out.
        read = c.readAsked != c.readDone && !c.readStarted;
        c.readStarted = c.readStarted || read;
    }
    bool drag = false;
    {
        std::lock_guard lock(c.mutex);
        drag = std::exchange(c.drag.requested, false);
    }
    if (offer)
        XSetSelectionOwner(c.display, c.atoms.clipboard, c.window, CurrentTime);
    // The target fetches the files through this selection, so the window has to own it for the
    // drop to deliver anything.
    if (drag)
        XSetSelectionOwner(c.display, c.atoms.dndSelection, c.window, CurrentTime);
    if (read) {
        const ::Window owner = XGetSelectionOwner(c.display, c.atoms.clipboard);
        // With no owner, or with the program itself as owner, the read ends at once with no files
        // instead of waiting for the limit.
        if (owner == None || owner == c.window || owner == c.programWindow)
            FinishRead(c, {}, false);
        else
            XConvertSelection(c.display, c.atoms.clipboard, c.atoms.gnomeFiles, c.atoms.property, c.window,
                              CurrentTime);
    }
    // poll does not send Xlib's buffered requests, so they are flushed before the thread may
    // sleep.
    XFlush(c.display);
}

void ServeClipboard(DesktopClipboard& c)
{
    pollfd watched[2] = {{ConnectionNumber(c.display), POLLIN, 0}, {c.wakePipe[0], POLLIN, 0}};
    for (;;) {
        {
            std::lock_guard lock(c.mutex);
            if (!c.running)
                return;
        }
        RunPendingCommands(c);
        // Events already in Xlib's queue do not make the socket readable, so the queue is emptied
        // before poll. Any that StepDrag's round trips queue afterwards are picked up after the
        // short drag timeout.
        while (XPending(c.display)) {
            XEvent event;
            XNextEvent(c.display, &event);
            if (event.type == SelectionRequest)
                ServeRequest(c, event.xselectionrequest);
            else if (event.type == SelectionNotify)
                TakeReadAnswer(c, event.xselection);
            else if (event.type == ClientMessage)
                TakeDndMessage(c, event.xclient);
            XFlush(c.display);
        }
        const bool dragging = [&c] {
            std::lock_guard lock(c.mutex);
            return c.drag.running;
        }();
        if (dragging) {
            StepDrag(c);
            XFlush(c.display);
        }
        // Without a drag the thread sleeps until X or the pipe has something. Wake bytes beyond
        // the 64 read here just make the next poll return at once.
        if (poll(watched, 2, dragging ? kDragStepMs : -1) > 0 && (watched[1].revents & POLLIN)) {
            char drained[64];
            (void)!read(c.wakePipe[0], drained, sizeof drained);
        }
    }
}

} // namespace

// A set display marks the clipboard as started: a second call returns true and keeps the first
// program window. On failure display is null again, so a later call can retry.
bool StartDesktopClipboard(unsigned long programWindow)
{
    DesktopClipboard& c = C();
    if (c.display)
        return true;
    c.programWindow = programWindow;
    c.display = XOpenDisplay(nullptr);
    if (!c.display)
        return false;
    if (pipe(c.wakePipe) != 0) {
        XCloseDisplay(c.display);
        c.display = nullptr;
        return false;
    }
    // Never mapped, so it is not visible; it exists to own selections and to receive answers and
    // messages.
    c.window = XCreateSimpleWindow(c.display, DefaultRootWindow(c.display), 0, 0, 1, 1, 0, 0, 0);
    c.atoms = {XInternAtom(c.display, "CLIPBOARD", False),
               XInternAtom(c.display, "TARGETS", False),
               XInternAtom(c.display, "text/uri-list", False),
               XInternAtom(c.display, "x-special/gnome-copied-files", False),
               XInternAtom(c.display, "TEV4_CLIPBOARD_FILES", False),
               XInternAtom(c.display, "XdndSelection", False),
               XInternAtom(c.display, "XdndAware", False),
               XInternAtom(c.display, "XdndEnter", False),
               XInternAtom(c.display, "XdndPosition", False),
               XInternAtom(c.display, "XdndStatus", False),
               XInternAtom(c.display, "XdndLeave", False),
               XInternAtom(c.display, "XdndDrop", False),
               XInternAtom(c.display, "XdndFinished", False),
               XInternAtom(c.display, "XdndActionCopy", False)};
    XFlush(c.display);
    // Set before the thread starts, since the thread returns as soon as it finds this false.
    c.running = true;
    c.thread = std::thread([&c] { ServeClipboard(c); });
    return true;
}

void StopDesktopClipboard()
{
    DesktopClipboard& c = C();
    if (!c.display)
        return;
    {
        // The order matters: the flag first, then the wake-up so that a sleeping poll notices it,
        // then the join. The window, display and pipe go last, because the thread uses them until
        // it ends.
        std::lock_guard lock(c.mutex);
        c.running = false;
    }
    Wake(c);
    c.thread.join();
    XDestroyWindow(c.display, c.window);
    XCloseDisplay(c.display);
    close(c.wakePipe[0]);
    close(c.wakePipe[1]);
    // A fresh state for a later start.
    c.~DesktopClipboard();
    // Builds a new object in the same storage, with unused counters, mutex and condition variable.
    // C() keeps returning the same address, and the static's destructor at exit finds a live
    // object.
    new (&c) DesktopClipboard;
}

// Replaces any earlier offer. The texts are stored here and handed out by ServeRequest whenever
// another program asks, so the paths need not outlive the call.
void OfferDesktopFiles(const std::vector<std::string>& paths, bool move)
{
    DesktopClipboard& c = C();
    if (!c.display)
        return;
    {
        std::lock_guard lock(c.mutex);
        c.uriList = UriListText(paths);
        c.gnomeFiles = GnomeFilesText(paths, move);
        c.offerPending = true;
    }
    Wake(c);
}

// Blocks the caller for up to two seconds. On a timeout paths and move are left untouched; an
// answer without files empties paths and also returns false.
bool ReadDesktopFiles(std::vector<std::string>* paths, bool* move)
{
    DesktopClipboard& c = C();
    if (!c.display)
        return false;
    std::unique_lock lock(c.mutex);
    const unsigned asked = ++c.readAsked;
    Wake(c);
    // The wait releases the mutex, which the thread needs to take up the read. If asked is 3,
    // readDone is still below 3 until FinishRead sets it to 3.
    if (!c.answered.wait_for(lock, kReadLimit, [&] { return c.readDone == asked; })) {
        // The owner never answered: the next read asks afresh.
        c.readDone = asked;
        c.readStarted = false;
        return false;
    }
    *paths = c.readPaths;
    *move = c.readMove;
    return !paths->empty();
}

// Returns as soon as the drag has been handed to the thread; IsDesktopDragRunning tells when it is
// over. An empty list or a drag still running gives false.
bool StartDesktopDrag(const std::vector<std::string>& paths)
{
    DesktopClipboard& c = C();
    if (!c.display || paths.empty())
        return false;
    {
        std::lock_guard lock(c.mutex);
        if (c.drag.running)
            return false;
        c.drag = DesktopDrag{};
        c.drag.running = true;
        c.drag.requested = true;
        c.drag.uriList = UriListText(paths);
    }
    Wake(c);
    return true;
}

// Stays true after the button is released on an accepting target, until that target reports that
// it has finished or the drop limit passes.
bool IsDesktopDragRunning()
{
    DesktopClipboard& c = C();
    std::lock_guard lock(c.mutex);
    return c.drag.running;
}

} // namespace tev::presenter
