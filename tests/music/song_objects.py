#!/usr/bin/env python3
"""Lists the objects of a movie project file track by track, on its own.

Walks LIST trks and in it every LIST trck with its LIST objs; for each
object prints one line "track start end": the track number and the start and end
time (the objc record's 64-bit times at offsets 16 and 24)."""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from riffchunks import chunks, lists, riff_body, run  # noqa: E402


def times_of(data, start, end):
    for ckid, body, size in chunks(data, start, end):
        if ckid == "objc":
            return struct.unpack("<qq", data[body + 16:body + 32])
    raise ValueError("an object without its objc record")


def check(data, out):
    track = 0
    for form, start, end in lists(data, *riff_body(data, "QOWA")):
        if form != "trks":
            continue
        for kind, tstart, tend in lists(data, start, end):
            if kind != "trck":
                continue
            for ckid, body, size in chunks(data, tstart, tend):
                if ckid == "LIST" and data[body:body + 4] == b"objs":
                    out.append("%d %d %d" % ((track,) + times_of(data, body + 4, body + size)))
            track += 1


if __name__ == "__main__":
    sys.exit(run(check))
