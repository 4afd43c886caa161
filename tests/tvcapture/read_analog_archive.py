#!/usr/bin/env python3
"""Reads an analog channel archive with struct alone and prints its version,
its count and one line per entry: settings index, number, type, flags, logo
id, tuning value and name, separated by tabs."""
import struct
import sys


def read_text(data, at):
    (length,) = struct.unpack_from("<B", data, at)
    at += 1
    if length == 0xFF:
        (length,) = struct.unpack_from("<H", data, at)
        at += 2
        if length == 0xFFFF:
            (length,) = struct.unpack_from("<I", data, at)
            at += 4
    text = data[at:at + length]
    if len(text) != length:
        raise ValueError("text runs past the file")
    return text.decode("latin-1"), at + length


def main():
    data = open(sys.argv[1], "rb").read()
    signature, at = read_text(data, 0)
    if signature != "ZQArchiveAnalog":
        raise ValueError("not an analog channel archive: %r" % signature)
    version, count = struct.unpack_from("<HI", data, at)
    at += 6
    print("version\t%d\tcount\t%d" % (version, count))
    for _ in range(count):
        fields = struct.unpack_from("<iiiIii", data, at)
        at += 24
        name, at = read_text(data, at)
        print("\t".join(str(f) for f in fields) + "\t" + name)
    if at != len(data):
        raise ValueError("%d bytes after the last entry" % (len(data) - at))


if __name__ == "__main__":
    main()
