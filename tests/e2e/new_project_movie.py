#!/usr/bin/env python3
"""Prints the picture format (SVIP: width, height, aspect) and the event
date (pdat: days since 1 January of year 1 when it is a whole day, the
text, the flags) of a saved movie; an independent reading of the file."""

import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402

TICKS_PER_DAY = 864000000000


def check(data, out):
    start, end = riffchunks.riff_body(data, "QOWA")
    for _, chunk, _ in riffchunks.walk(data, start, end):
        body = data[chunk.body:chunk.body + chunk.size]
        if chunk.id == "SVIP":
            width, height = struct.unpack_from("<ii", body, 96)
            (aspect,) = struct.unpack_from("<d", body, 104)
            out.append("size %dx%d aspect %.4f" % (width, height, aspect))
        elif chunk.id == "pdat":
            (ticks,) = struct.unpack_from("<q", body, 0)
            text = body[8:136].split(b"\0")[0].decode("utf-8")
            (flags,) = struct.unpack_from("<I", body, 136)
            days = "%d" % (ticks // TICKS_PER_DAY) if ticks >= 0 and ticks % TICKS_PER_DAY == 0 else "none"
            out.append("date %s %s flags %d" % (days, text, flags))


sys.exit(riffchunks.run(check))
