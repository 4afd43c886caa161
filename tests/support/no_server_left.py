"""Fails when a database server of this build's test run still runs.

The media database tests start the program's own server in a temporary
folder (FIREBIRD=/tmp/tev4-test-...) and stop it at the end. The server
inherits the test's TEV4_TEST_RUN, which names the build folder, so the
servers of other builds' runs at the same time are left alone, as are
servers that ended and wait to be reaped. A server left behind is stopped
here and reported."""
import os
import signal
import sys
import tempfile

prefix = os.path.join(tempfile.gettempdir(), "tev4-test-").encode()
run = b"TEV4_TEST_RUN=" + sys.argv[1].encode()


def state(pid):
    with open(f"/proc/{pid}/stat", "rb") as f:
        return f.read().rsplit(b")", 1)[1].split()[0]


left = []
for entry in os.listdir("/proc"):
    if not entry.isdigit():
        continue
    try:
        with open(f"/proc/{entry}/environ", "rb") as f:
            env = f.read().split(b"\0")
        if state(entry) == b"Z":
            continue
    except OSError:
        continue
    folder = next((var for var in env if var.startswith(b"FIREBIRD=" + prefix)), None)
    if folder and run in env:
        left.append((int(entry), folder.decode(errors="replace")))

for pid, folder in left:
    print(f"a test left the database server {pid} running ({folder})")
    try:
        os.kill(pid, signal.SIGKILL)
    except OSError:
        pass
sys.exit(1 if left else 0)
