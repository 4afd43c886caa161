#!/usr/bin/env python3
"""Reads the objects of a saved movie on its own, for the clip-group tests.

Finds LIST trks and in it every LIST trck with its LIST objs, and prints one
line a track:
  track<i>: <start>-<end>:<head>-<tail>/<group>/<link> ...
one word an object in file order: its timeline start and end (the 64-bit
words at bytes 16 and 24 of objc), the part of its source it plays (the
words at bytes 8 and 12), its group (the word at byte 60) and its link mark
(the word of its hcin chunk, 0 without one). Exits with 1 and
"error: ..." when the chunk tree does not add up or a record is too short."""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from riffchunks import chunks, lists, riff_body, run  # noqa: E402

OBJC_SIZE = 68


def describe(data, start, end):
    objc = None
    link = 0
    for ckid, body, size in chunks(data, start, end):
        if ckid == "objc":
            if size < OBJC_SIZE:
                raise ValueError("objc at %d holds %d bytes" % (body - 8, size))
            objc = data[body:body + size]
        elif ckid == "hcin":
            (link,) = struct.unpack_from("<i", data, body)
    if objc is None:
        raise ValueError("an object at %d without objc" % start)
    (head, tail) = struct.unpack_from("<ii", objc, 8)
    (begin, finish) = struct.unpack_from("<qq", objc, 16)
    (group,) = struct.unpack_from("<i", objc, 60)
    return "%d-%d:%d-%d/%d/%d" % (begin, finish, head, tail, group, link)


def check(data, out):
    for form, start, end in lists(data, *riff_body(data, "QOWA")):
        if form != "trks":
            continue
        tracks = 0
        for kind, tstart, tend in lists(data, start, end):
            if kind != "trck":
                continue
            words = [describe(data, ostart, oend) for objs, ostart, oend in lists(data, tstart, tend) if objs == "objs"]
            out.append("track%d: %s" % (tracks, " ".join(words)))
            tracks += 1


if __name__ == "__main__":
    sys.exit(run(check))
