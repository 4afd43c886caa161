#!/usr/bin/env python3
"""The programme-guide event file the program saved, read without its code.

events FILE: the events of the file, one line each as "start end title".
"""
import struct
import sys


def read_text(data, at):
    n = data[at]
    at += 1
    if n == 0xFF:
        n = struct.unpack_from("<H", data, at)[0]
        at += 2
    return data[at:at + n].decode("utf-8"), at + n


def events(path):
    data = open(path, "rb").read()
    version, count = struct.unpack_from("<HI", data, 0)
    at = 6
    for _ in range(count):
        title, at = read_text(data, at)
        _, at = read_text(data, at)
        start, end = struct.unpack_from("<ii", data, at)
        at += 8 + (4 if version > 1 else 0)
        print("%d %d %s" % (start, end, title))


if __name__ == "__main__":
    events(sys.argv[2])
