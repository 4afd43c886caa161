#!/usr/bin/env python3
"""Lists the static video effects an effect file (.ifx) carries, without a
RIFF library: for every 'oefc' chunk (the active-effect words of an object)
one line "static=<ids>" with the ids of its set bits in ascending order,
comma-separated (empty for none).

Usage: ifx_effects.py FILE
Exits with 1 and "error: ..." on a fault of the RIFF tree or a short chunk."""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402


def check(data, out):
    if data[0:4] != b"RIFF":
        raise ValueError("not a RIFF file")
    (size,) = struct.unpack_from("<I", data, 4)
    for _, chunk, _ in riffchunks.walk(data, 12, 8 + size):
        if chunk.id != "oefc":
            continue
        if chunk.size < 16:
            raise ValueError("oefc at %d is too short" % chunk.body)
        words = struct.unpack_from("<4I", data, chunk.body)
        ids = [32 * w + b for w in range(4) for b in range(32) if words[w] >> b & 1]
        out.append("static=" + ",".join(str(i) for i in ids))


sys.exit(riffchunks.run(check))
