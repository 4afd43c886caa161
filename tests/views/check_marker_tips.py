#!/usr/bin/env python3
"""The tips of the marker pictures drawn into a marker strip.

Usage: check_marker_tips.py BMP TOP BOTTOM X...
In the strip rows TOP..BOTTOM-1 of the 24-bit BMP, for each expected tip X:
the lowest row that shows a marker picture within 30 pixels of X has its
rightmost marker pixel at X. The pictures are strongly coloured; the strip
and the ruler's ticks and labels drawn on it are greys.
"""

import struct
import sys

import numpy as np


def read_bmp(path):
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) & ~3
    rows = np.frombuffer(data, dtype=np.uint8, count=stride * abs(height), offset=offset)
    rows = rows.reshape(abs(height), stride)[:, : width * 3].reshape(abs(height), width, 3)
    return rows[::-1] if height > 0 else rows  # top row first


def main():
    picture = read_bmp(sys.argv[1])
    top, bottom = int(sys.argv[2]), int(sys.argv[3])
    strip = picture[top:bottom]
    channels = strip.astype(int)
    painted = channels.max(axis=2) - channels.min(axis=2) > 60
    for expected in map(int, sys.argv[4:]):
        window = painted[:, max(0, expected - 30) : expected + 30]
        rows = np.nonzero(window.any(axis=1))[0]
        if not len(rows):
            sys.exit(f"no marker near x {expected}")
        lowest = window[rows[-1]]
        tip = max(0, expected - 30) + int(np.nonzero(lowest)[0][-1])
        if tip != expected:
            sys.exit(f"the tip near x {expected} is at {tip}")
    print("ok")


main()
