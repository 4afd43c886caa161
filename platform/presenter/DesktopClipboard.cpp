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

struct ClipboardAtoms {
    Atom clipboard, targets, uriList, gnomeFiles, property;
};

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
    bool offerPending = false;
    // A read asked for and its answer; a read's number tells a late answer
    // of an abandoned one from the current one's.
    unsigned readAsked = 0, readDone = 0;
    bool readStarted = false;
    Atom readTarget = None;
    std::vector<std::string> readPaths;
    bool readMove = false;
};

DesktopClipboard& C()
{
    static DesktopClipboard clipboard;
    return clipboard;
}

void Wake(DesktopClipboard& c)
{
    const char byte = 1;
    (void)!write(c.wakePipe[1], &byte, 1);
}

std::string GnomeFilesText(const std::vector<std::string>& paths, bool move)
{
    std::string text = move ? "cut" : "copy";
    for (const std::string& path : paths)
        text += "\n" + FileUriOf(path);
    return text;
}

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
    const Atom property = request.property != None ? request.property : request.target;
    std::string text;
    {
        std::lock_guard lock(c.mutex);
        text = request.target == c.atoms.uriList ? c.uriList : c.gnomeFiles;
    }
    if (request.selection == c.atoms.clipboard && request.target == c.atoms.targets) {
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
            XConvertSelection(c.display, c.atoms.clipboard, c.atoms.uriList, c.atoms.property, c.window, CurrentTime);
            return;
        }
        FinishRead(c, {}, false);
        return;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(c.display, c.window, c.atoms.property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    bool move = false;
    if (answer.target == c.atoms.gnomeFiles) {
        const size_t firstLine = std::min(text.find('\n'), text.size());
        move = text.compare(0, firstLine, "cut") == 0;
        text.erase(0, firstLine);
    }
    FinishRead(c, PathsOfUriList(text), move);
}

void RunPendingCommands(DesktopClipboard& c)
{
    bool offer = false, read = false;
    {
        std::lock_guard lock(c.mutex);
        offer = std::exchange(c.offerPending, false);
        read = c.readAsked != c.readDone && !c.readStarted;
        c.readStarted = c.readStarted || read;
    }
    if (offer)
        XSetSelectionOwner(c.display, c.atoms.clipboard, c.window, CurrentTime);
    if (read) {
        const ::Window owner = XGetSelectionOwner(c.display, c.atoms.clipboard);
        if (owner == None || owner == c.window || owner == c.programWindow)
            FinishRead(c, {}, false);
        else
            XConvertSelection(c.display, c.atoms.clipboard, c.atoms.gnomeFiles, c.atoms.property, c.window,
                              CurrentTime);
    }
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
        while (XPending(c.display)) {
            XEvent event;
            XNextEvent(c.display, &event);
            if (event.type == SelectionRequest)
                ServeRequest(c, event.xselectionrequest);
            else if (event.type == SelectionNotify)
                TakeReadAnswer(c, event.xselection);
            XFlush(c.display);
        }
        if (poll(watched, 2, -1) > 0 && (watched[1].revents & POLLIN)) {
            char drained[64];
            (void)!read(c.wakePipe[0], drained, sizeof drained);
        }
    }
}

} // namespace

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
    c.window = XCreateSimpleWindow(c.display, DefaultRootWindow(c.display), 0, 0, 1, 1, 0, 0, 0);
    c.atoms = {XInternAtom(c.display, "CLIPBOARD", False), XInternAtom(c.display, "TARGETS", False),
               XInternAtom(c.display, "text/uri-list", False),
               XInternAtom(c.display, "x-special/gnome-copied-files", False),
               XInternAtom(c.display, "TEV4_CLIPBOARD_FILES", False)};
    XFlush(c.display);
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
    new (&c) DesktopClipboard;
}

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

bool ReadDesktopFiles(std::vector<std::string>* paths, bool* move)
{
    DesktopClipboard& c = C();
    if (!c.display)
        return false;
    std::unique_lock lock(c.mutex);
    const unsigned asked = ++c.readAsked;
    Wake(c);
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

} // namespace tev::presenter
