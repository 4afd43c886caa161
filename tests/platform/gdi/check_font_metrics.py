#!/usr/bin/env python3
"""Prints the Windows-style text metrics of a TrueType font at em sizes,
read straight from the font file's tables: one line per size,
ascent descent height aveCharWidth."""
import struct
import sys


def tables(data):
    count = struct.unpack(">H", data[4:6])[0]
    out = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        out[tag.decode("latin-1")] = (offset, length)
    return out


def main():
    path = sys.argv[1]
    data = open(path, "rb").read()
    t = tables(data)
    head = t["head"][0]
    upem = struct.unpack(">H", data[head + 18:head + 20])[0]
    os2 = t["OS/2"][0]
    avg = struct.unpack(">h", data[os2 + 2:os2 + 4])[0]
    win_ascent, win_descent = struct.unpack(">HH", data[os2 + 74:os2 + 78])

    for em in map(int, sys.argv[2:]):
        def rnd(v):
            return int(v * em / upem + 0.5)

        ascent, descent = rnd(win_ascent), rnd(win_descent)
        print(ascent, descent, ascent + descent, rnd(avg))


main()
