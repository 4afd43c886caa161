"""Drops files on an X window as a desktop file manager does (XDND).

drop_files.py WINDOW X Y FILE...: WINDOW is the top-level window id, X and
Y the drop point on the screen. Exits 0 once the window said it finished.
"""
import ctypes
import ctypes.util
import sys
import time
import urllib.parse

x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + [
    ctypes.c_ulong] * 2
x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
x.XPending.argtypes = [ctypes.c_void_p]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]

CLIENT_MESSAGE, SELECTION_REQUEST, SELECTION_NOTIFY = 33, 30, 31


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class SelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                ("time", ctypes.c_ulong)]


class SelectionNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("request", SelectionRequest),
                ("pad", ctypes.c_long * 24)]


def main():
    target, px, py = int(sys.argv[1], 0), int(sys.argv[2]), int(sys.argv[3])
    uris = "".join("file://" + urllib.parse.quote(p) + "\r\n" for p in sys.argv[4:]).encode()
    d = x.XOpenDisplay(None)
    if not d:
        sys.exit("no display")
    atom = lambda name: x.XInternAtom(d, name.encode(), 0)
    source = x.XCreateSimpleWindow(d, x.XDefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0)
    selection, uri_list = atom("XdndSelection"), atom("text/uri-list")
    x.XSetSelectionOwner(d, selection, source, 0)

    def send(kind, *values):
        e = Event()
        e.client.type, e.client.window, e.client.format = CLIENT_MESSAGE, target, 32
        e.client.message_type = atom(kind)
        e.client.l[0] = source
        for i, v in enumerate(values):
            e.client.l[i + 1] = v
        x.XSendEvent(d, target, 0, 0, ctypes.byref(e))
        x.XFlush(d)

    send("XdndEnter", 5 << 24, uri_list)
    send("XdndPosition", 0, (px << 16) | py, 0, atom("XdndActionCopy"))
    dropped = False
    end = time.time() + 20
    while time.time() < end:
        if not x.XPending(d):
            time.sleep(0.02)
            continue
        e = Event()
        x.XNextEvent(d, ctypes.byref(e))
        if e.type == CLIENT_MESSAGE and e.client.message_type == atom("XdndStatus") and not dropped:
            dropped = True
            send("XdndDrop", 0, 0)
        elif e.type == CLIENT_MESSAGE and e.client.message_type == atom("XdndFinished"):
            return 0
        elif e.type == SELECTION_REQUEST:
            r = e.request
            x.XChangeProperty(d, r.requestor, r.property, r.target, 8, 0, uris, len(uris))
            n = SelectionNotify(SELECTION_NOTIFY, 0, 1, d, r.requestor, r.selection, r.target, r.property, r.time)
            x.XSendEvent(d, r.requestor, 0, 0, ctypes.byref(n))
            x.XFlush(d)
    sys.exit("the window did not finish the drop")


if __name__ == "__main__":
    sys.exit(main())
