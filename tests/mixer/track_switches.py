"""Prints the mute and solo of each track of a project file, read without the program.

Walks the RIFF tree with the strict reader and, for every trci record of a
LIST trck (the master's mtrc is left out), prints one line:
  track <n> flags1=<0xXX> flags2=<0xXX>
with the low byte of track flags 1 (offset 0) and of track flags 2
(offset 40) of the record.
"""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402


def check(data, out):
    start, end = riffchunks.riff_body(data, "QOWA")
    path = []
    track = 0
    for depth, ck, form in riffchunks.walk(data, start, end):
        del path[depth:]
        path.append(form if form else ck.id)
        if ck.id == "trci" and path[-2:-1] == ["trck"]:
            if ck.size < 44:
                raise ValueError("trci of track %d holds %d bytes" % (track, ck.size))
            flags1, = struct.unpack_from("<I", data, ck.body)
            flags2, = struct.unpack_from("<I", data, ck.body + 40)
            out.append("track %d flags1=0x%02X flags2=0x%02X" % (track, flags1 & 0xFF, flags2 & 0xFF))
            track += 1


if __name__ == "__main__":
    sys.exit(riffchunks.run(check))
