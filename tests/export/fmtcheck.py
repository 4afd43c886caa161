"""Prints the format chunk of a wave file, walked strictly with riffchunks:
its size, then tag, channels, rate, bytes per second, block align and bits,
and for the extensible form the valid bits, channel mask and sub-format; then
the data chunk's size."""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402


def check(data, out):
    start, end = riffchunks.riff_body(data, "WAVE")
    for chunk in riffchunks.chunks(data, start, end):
        if chunk.id == "fmt ":
            fields = struct.unpack_from("<HHIIHH", data, chunk.body)
            out.append("fmt %d %s" % (chunk.size, " ".join(str(v) for v in fields)))
            if chunk.size == 40:
                _, valid, mask = struct.unpack_from("<HHI", data, chunk.body + 16)
                sub = data[chunk.body + 24:chunk.body + 40].hex()
                out.append("ext %d 0x%x %s" % (valid, mask, sub))
        elif chunk.id == "data":
            out.append("data %d" % chunk.size)


sys.exit(riffchunks.run(check))
