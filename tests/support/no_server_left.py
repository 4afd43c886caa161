"""Fails when a database server of a test instance still runs.

The media database tests start the program's own server in a temporary
folder (FIREBIRD=/tmp/tev4-test-...) and stop it at the end; a server left
behind is stopped here and reported."""
import os
import signal
import sys
import tempfile

prefix = os.path.join(tempfile.gettempdir(), "tev4-test-")
left = []
for entry in os.listdir("/proc"):
    if not entry.isdigit():
        continue
    try:
        with open(f"/proc/{entry}/environ", "rb") as f:
            env = f.read().split(b"\0")
    except OSError:
        continue
    for var in env:
        if var.startswith(b"FIREBIRD=") and var[len(b"FIREBIRD="):].decode(errors="replace").startswith(prefix):
            left.append((int(entry), var.decode(errors="replace")))
            break

for pid, folder in left:
    print(f"a test left the database server {pid} running ({folder})")
    try:
        os.kill(pid, signal.SIGKILL)
    except OSError:
        pass
sys.exit(1 if left else 0)
