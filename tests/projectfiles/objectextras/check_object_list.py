#!/usr/bin/env python3
"""Checks the object LISTs of a RIFF QOWA file without any RIFF library.

Walks the tree with the movie checker's walker (every size fits its parent,
every odd chunk has a zero pad byte, the RIFF fills the file). For each
chunk of a LIST objs prints one line "id size" followed by what the chunk
holds, read at its byte offsets:
text notes and comments as text, phoi id/text/start/end/aspect/flags/text2,
omid bpm and its channel lists, titl size/length/flags, opic picture
flags and title motion. Exits with 1 and
"error: ..." on a fault."""
import os
import struct
import sys

# The strict RIFF walk and, over it, the movie checker's walk (fixed record
# sizes; LISTs by their type).
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[0:0] = [os.path.join(HERE, "..", "..", "support"), os.path.join(HERE, "..", "movie")]
import riffchunks  # noqa: E402
from check_qowa import walk  # noqa: E402


def cstr(b):
    return b.split(b"\0", 1)[0].decode("latin-1")


def describe(ckid, body):
    if ckid in ("tnf1", "tnf2", "tnf3"):
        if len(body) % 2:
            raise ValueError("%s has an odd size %d" % (ckid, len(body)))
        if b"\0" not in body:
            raise ValueError("%s has no terminating zero" % ckid)
        return "text=%s" % cstr(body)
    if ckid == "ocom":
        if not body.endswith(b"\0"):
            raise ValueError("ocom does not end with its zero")
        return "text=%s" % cstr(body)
    if ckid == "phoi":
        if len(body) != 1576:
            raise ValueError("phoi has %d bytes" % len(body))
        (pid,) = struct.unpack_from("<i", body, 0)
        (word1, start, end, a1, a2, flags) = struct.unpack_from("<iqqiiI", body, 516)
        return "id=%d text=%s word1=%d start=%d end=%d aspect=%d:%d flags=%d text2=%s" % (
            pid, cstr(body[4:516]), word1, start, end, a1, a2, flags, cstr(body[548:1572]))
    if ckid == "omid":
        if len(body) != 124:
            raise ValueError("omid has %d bytes" % len(body))
        (bpm,) = struct.unpack_from("<f", body, 0)
        (w1, w2) = struct.unpack_from("<hh", body, 84)
        return "bpm=%g transpose=%s map=%s words=%d,%d byte1=%d mode=%d list4=%s list5=%s" % (
            bpm, list(body[4:20]), list(body[20:36]), w1, w2, body[88], body[89],
            list(body[90:106]), list(body[106:122]))
    if ckid == "titl":
        (size, _, length) = struct.unpack_from("<iii", body, 0)
        (flags,) = struct.unpack_from("<I", body, 40)
        return "size=%d length=%d flags=0x%x" % (size, length, flags)
    if ckid == "opic":
        if len(body) != 8:
            raise ValueError("opic has %d bytes" % len(body))
        (flags, motion) = struct.unpack_from("<Ii", body, 0)
        return "flags=0x%x motion=0x%x" % (flags, motion)
    if ckid in ("ocmc", "ospi", "vfx ", "nodx", "ttxt"):
        return "bytes=%s" % body[:8].hex()
    return ""


def check(data, out):
    """Describes the chunks of every LIST objs among the top-level items."""
    start, end = riffchunks.riff_body(data, "QOWA")
    for (name, body, size) in walk(data, start, end):
        if name == "objs":
            out.append("objs")
            for (ckid, cbody, csize) in walk(data, body + 4, body + size):
                out.append(("%s %d %s" % (ckid, csize, describe(ckid, data[cbody:cbody + csize]))).rstrip())


if __name__ == "__main__":
    sys.exit(riffchunks.run(check))
