#!/usr/bin/env python3
"""Walks a RIFF WAVE file and prints its size check, its chunks and its cue points."""
import struct
import sys

data = open(sys.argv[1], "rb").read()
tag, riff, form = struct.unpack_from("<4sI4s", data, 0)
print("riff-ends-file" if tag == b"RIFF" and form == b"WAVE" and 8 + riff + (riff & 1) == len(data) else
      "riff=%d file=%d" % (riff, len(data)))
at, names, cues = 12, [], []
while at + 8 <= 8 + riff:
    name, size = struct.unpack_from("<4sI", data, at)
    names.append(name.decode("latin-1").strip())
    if name == b"cue ":
        count = struct.unpack_from("<I", data, at + 8)[0]
        cues = [struct.unpack_from("<I", data, at + 12 + 24 * i + 4)[0] for i in range(count)]
    at += 8 + size + (size & 1)
print("chunks=" + ",".join(names))
print("cues=" + ",".join(str(c) for c in cues))
