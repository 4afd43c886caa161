"""Prints the DSP markers a project file keeps, one "position:kind" a line.

Walks the RIFF tree with the shared strict reader and decodes every "dspm"
chunk: a 16-bit field, the 16-bit size of an entry, the 32-bit count, then
the entries, each beginning with the 32-bit kind and the 32-bit position."""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402


def check(data, out):
    if data[0:4] != b"RIFF":
        raise riffchunks.RiffError("not a RIFF file")
    (size,) = struct.unpack_from("<I", data, 4)
    for _, chunk, _ in riffchunks.walk(data, 12, 8 + size):
        if chunk.id != "dspm":
            continue
        _, entry, count = struct.unpack_from("<HHI", data, chunk.body)
        if entry < 8 or 8 + count * entry > chunk.size:
            raise ValueError("dspm of %d entries of %d bytes in %d" % (count, entry, chunk.size))
        for i in range(count):
            kind, position = struct.unpack_from("<II", data, chunk.body + 8 + i * entry)
            out.append("%d:%d" % (position, kind))


sys.exit(riffchunks.run(check))
