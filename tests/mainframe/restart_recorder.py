# A stand-in restart program: answers ready on descriptor CHANNEL, then
# writes each message it receives as "command argument text" to OUT, up to
# 617 or 618. A fifth argument "other" answers with another process's id.
import os
import struct
import sys

channel, out = int(sys.argv[1]), sys.argv[3]
pid = os.getpid() + (1 if sys.argv[4:] == ["other"] else 0)
os.write(channel, struct.pack("<iqI", 616, pid, 0))
with open(out, "w") as log:
    while True:
        header = os.read(channel, 16)
        if len(header) < 16:
            break
        command, argument, length = struct.unpack("<iqI", header)
        text = os.read(channel, length).decode() if length else ""
        log.write(f"{command} {argument} {text}\n")
        if command in (617, 618):
            break
