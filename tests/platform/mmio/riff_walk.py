#!/usr/bin/env python3
"""Walks a RIFF file without any RIFF library and prints its chunk tree.

One line per chunk: indentation by depth, the id, the size and, for RIFF and
LIST, the form type. Exits with 1 and a message when a size runs past its
parent, a pad byte is missing or not zero, or bytes are left over."""
import struct
import sys


def walk(data, start, end, depth, out):
    pos = start
    while pos < end:
        if pos + 8 > end:
            raise ValueError("truncated chunk header at %d" % pos)
        ckid = data[pos:pos + 4].decode("latin-1")
        (size,) = struct.unpack("<I", data[pos + 4:pos + 8])
        body = pos + 8
        if body + size > end:
            raise ValueError("chunk %r at %d runs past its parent" % (ckid, pos))
        if ckid in ("RIFF", "LIST"):
            form = data[body:body + 4].decode("latin-1")
            out.append("%s%s %d %s" % ("  " * depth, ckid, size, form))
            walk(data, body + 4, body + size, depth + 1, out)
        else:
            out.append("%s%s %d" % ("  " * depth, ckid, size))
        pos = body + size
        if size & 1:
            if pos >= end or data[pos] != 0:
                raise ValueError("chunk %r at %d lacks a zero pad byte" % (ckid, body - 8))
            pos += 1
    if pos != end:
        raise ValueError("chunk sizes overrun their parent at %d" % pos)


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    out = []
    try:
        walk(data, 0, len(data), 0, out)
    except ValueError as e:
        print("error: %s" % e)
        return 1
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
