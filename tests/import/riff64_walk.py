#!/usr/bin/env python3
"""Walks a file of 64-bit RIFF chunks and prints its chunk tree.

Written from the format description alone: lists "ZQRIFF64", "ZQLIST64" and
"ZQLIST32" have a 24-byte header (id, u64 size, 8-byte type; the size counts
the bytes behind the header), other 8-character ids a 16-byte header, and the
children of "ZQLIST32" are 4-character chunks with an 8-byte header (id, u32
size). No padding. One line per chunk: indentation by depth, id, size and the
type of a list. Exits with 1 when a size runs past its parent or bytes are
left over."""
import struct
import sys

LISTS = (b"ZQRIFF64", b"ZQLIST64", b"ZQLIST32")


def walk(data, start, end, depth, short, out):
    at = start
    while at < end:
        if short:
            if at + 8 > end:
                raise ValueError("short header cut at %d" % at)
            cid, size = struct.unpack_from("<4sI", data, at)
            out.append("%s%s %d" % ("  " * depth, cid.decode("latin-1"), size))
            at += 8 + size
        else:
            if at + 16 > end:
                raise ValueError("header cut at %d" % at)
            cid, size = struct.unpack_from("<8sQ", data, at)
            if cid in LISTS:
                ctype = data[at + 16:at + 24]
                out.append("%s%s %d %s" % ("  " * depth, cid.decode("latin-1"), size, ctype.decode("latin-1")))
                body = at + 24
                if body + size > end:
                    raise ValueError("%s at %d runs past its parent" % (cid, at))
                walk(data, body, body + size, depth + 1, cid == b"ZQLIST32", out)
                at = body + size
                continue
            out.append("%s%s %d" % ("  " * depth, cid.decode("latin-1"), size))
            at += 16 + size
        if at > end:
            raise ValueError("chunk runs past its parent")


def main():
    data = open(sys.argv[1], "rb").read()
    out = []
    try:
        walk(data, 0, len(data), 0, False, out)
    except ValueError as e:
        print("\n".join(out))
        print("ERROR", e)
        return 1
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
