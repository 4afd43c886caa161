"""Runs a command on an X server of its own.

private_display.py SCREEN COMMAND...: SCREEN as Xvfb takes it (800x600x24).
The server picks a free display number itself and tells it on a pipe, so
runs side by side never share a display (choosing a free number first and
starting the server after races with the other runs). Exits with the
command's code.
"""
import os
import select
import subprocess
import sys


def main():
    screen, command = sys.argv[1], sys.argv[2:]
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        number = b""
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], 60)
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                sys.exit("the X server did not start")
            number += chunk
        environment = dict(os.environ, DISPLAY=":" + number.decode().strip())
        environment.pop("XAUTHORITY", None)
        return subprocess.call(command, env=environment)
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
