"""A window of another program that names its process (_NET_WM_PID), as the
windows of toolkit programs do.

x_pid_window.py SHOWN: maps a window, then writes the process id into the
file SHOWN. Exits 0 as soon as the window has the keyboard focus, 1 when it
did not get it in 30 seconds.
"""
import os
import sys
import time

from Xlib import X, Xatom, display


def main():
    shown = sys.argv[1]
    d = display.Display()
    screen = d.screen()
    window = screen.root.create_window(400, 300, 100, 100, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
                                       background_pixel=screen.black_pixel, event_mask=X.StructureNotifyMask)
    window.change_property(d.intern_atom("_NET_WM_PID"), Xatom.CARDINAL, 32, [os.getpid()])
    window.map()
    while d.next_event().type != X.MapNotify:
        pass
    with open(shown + ".part", "w") as out:
        out.write(str(os.getpid()))
    os.rename(shown + ".part", shown)
    end = time.time() + 30
    while time.time() < end:
        if d.get_input_focus().focus == window:
            return 0
        time.sleep(0.02)
    return 1


if __name__ == "__main__":
    sys.exit(main())
