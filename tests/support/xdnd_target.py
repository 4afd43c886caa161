"""A window of another program that takes dropped files (XDND), as a file
manager's does.

xdnd_target.py X Y SEEN: maps a 150x150 window at X, Y that accepts copies
of URI lists; writes "over" into the file SEEN once a drag is over it, then
each dropped path (the URIs decoded) on a line of its own after the drop.
Exits 0 after a drop, 1 when none came in 30 seconds.
"""
import sys
import time
import urllib.parse

from Xlib import X, Xatom, display
from Xlib.protocol import event


def main():
    px, py, seen = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    d = display.Display()
    atom = d.intern_atom
    screen = d.screen()
    window = screen.root.create_window(px, py, 150, 150, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
                                       background_pixel=screen.white_pixel, override_redirect=True,
                                       event_mask=X.PropertyChangeMask)
    window.change_property(atom("XdndAware"), Xatom.ATOM, 32, [5])
    window.map()
    d.sync()
    source = None

    def send(kind, *values):
        data = [window.id] + list(values) + [0] * (4 - len(values))
        message = event.ClientMessage(window=source, client_type=atom(kind), data=(32, data))
        d.send_event(source, message)
        d.flush()

    end = time.time() + 30
    while time.time() < end:
        if not d.pending_events():
            time.sleep(0.01)
            continue
        e = d.next_event()
        if e.type == X.ClientMessage and e.client_type == atom("XdndPosition"):
            source = e.data[1][0]
            with open(seen, "w") as out:
                out.write("over\n")
            send("XdndStatus", 1, 0, 0, atom("XdndActionCopy"))
        elif e.type == X.ClientMessage and e.client_type == atom("XdndDrop"):
            source = e.data[1][0]
            window.convert_selection(atom("XdndSelection"), atom("text/uri-list"), atom("DROPPED"), X.CurrentTime)
            d.flush()
        elif e.type == X.SelectionNotify and e.property != X.NONE:
            uris = window.get_full_property(atom("DROPPED"), X.AnyPropertyType).value
            if isinstance(uris, bytes):
                uris = uris.decode()
            with open(seen, "a") as out:
                for uri in uris.split():
                    out.write(urllib.parse.unquote(urllib.parse.urlparse(uri).path) + "\n")
            send("XdndFinished", 1, atom("XdndActionCopy"))
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
