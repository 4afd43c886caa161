"""Prints, for the audio stream (01wb) of an AVI walked strictly with
riffchunks, the number of its chunks in the 'movi' list, the number of its
entries in the 'idx1' index, and the distinct chunk sizes in bytes:
"25 25 7680"."""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402


def check(data, out):
    start, end = riffchunks.riff_body(data, "AVI ")
    chunks = [c for _, c, form in riffchunks.walk(data, start, end) if c.id == "01wb"]
    indexes = [c for _, c, _ in riffchunks.walk(data, start, end) if c.id == "idx1"]
    if len(indexes) != 1:
        raise ValueError("%d idx1 chunks" % len(indexes))
    index = indexes[0]
    entries = sum(1 for pos in range(index.body, index.body + index.size, 16) if data[pos:pos + 4] == b"01wb")
    sizes = sorted({c.size for c in chunks})
    out.append(" ".join(str(v) for v in [len(chunks), entries] + sizes))


sys.exit(riffchunks.run(check))
