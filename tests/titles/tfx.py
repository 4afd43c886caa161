#!/usr/bin/env python3
"""Reads a title file (".tfx", a RIFF QOWA) with struct alone.

tfx.py PATH: prints "key=value" lines: the header chunk's id, then for each
object LIST its title record's fields at their byte offsets (titl), the
length of its text (ttxt) and its picture flags and motion (opic); a chunk
the object lacks prints nothing. Exits with 1 and "error: ..." on a fault.
"""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402

# Offset, format and name of the title record's fields.
TITLE_FIELDS = [(0, "<i", "size"), (8, "<i", "length"), (24, "<i", "monitorHeight"), (28, "<i", "monitorWidth"),
                (40, "<I", "flags"), (52, "<i", "scrollRateX"), (56, "<i", "scrollRateY"), (60, "<f", "posX"),
                (64, "<f", "posY"), (100, "<I", "shadowColor"), (104, "<i", "shadowY"), (108, "<i", "shadowX"),
                (112, "<I", "outlineColor"), (116, "<i", "outlineWidth"), (120, "<i", "outlineFilled"),
                (124, "<I", "threeDColor"), (128, "<i", "threeDHeight"), (132, "<i", "threeDWidth")]


def objects(data, start, end, out):
    for chunk in riffchunks.chunks(data, start, end):
        if chunk.id != "LIST" or riffchunks.list_type(data, chunk) != "objs":
            continue
        out.append("object")
        for inner in riffchunks.chunks(data, chunk.body + 4, chunk.body + chunk.size):
            body = data[inner.body:inner.body + inner.size]
            if inner.id == "titl":
                if len(body) != 136:
                    raise ValueError("titl has %d bytes" % len(body))
                for (at, form, name) in TITLE_FIELDS:
                    (value,) = struct.unpack_from(form, body, at)
                    out.append("%s=%s" % (name, repr(value) if form == "<f" else value))
            elif inner.id == "ttxt":
                out.append("text=%d" % len(body))
            elif inner.id == "opic":
                if len(body) != 8:
                    raise ValueError("opic has %d bytes" % len(body))
                (flags, motion) = struct.unpack_from("<Ii", body, 0)
                out.append("pictureFlags=%d" % flags)
                out.append("motion=%d" % motion)


def check(data, out):
    start, end = riffchunks.riff_body(data, "QOWA")
    first = next(riffchunks.chunks(data, start, end))
    out.append("header=%s" % first.id)
    objects(data, start, end, out)


if __name__ == "__main__":
    sys.exit(riffchunks.run(check))
