#!/usr/bin/env python3
"""Decodes a JPEG with djpeg and checks its size and sampled colours.

Usage: check_jpeg.py FILE WIDTH HEIGHT X,Y,R,G,B [X,Y,R,G,B ...]
Each sample must match within 12 per channel (lossy coding).
"""
import subprocess
import sys


def main(argv):
    path, width, height = argv[1], int(argv[2]), int(argv[3])
    ppm = subprocess.run(["djpeg", "-pnm", path], check=True, capture_output=True).stdout
    fields, pos = [], 0
    while len(fields) < 4:
        while ppm[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not ppm[pos:pos + 1].isspace():
            pos += 1
        fields.append(ppm[start:pos])
    pos += 1
    if fields[0] != b"P6" or int(fields[1]) != width or int(fields[2]) != height:
        print("unexpected header", fields)
        return 1
    data = ppm[pos:]
    for sample in argv[4:]:
        x, y, r, g, b = (int(v) for v in sample.split(","))
        i = (y * width + x) * 3
        got = tuple(data[i:i + 3])
        if any(abs(a - e) > 12 for a, e in zip(got, (r, g, b))):
            print("pixel", x, y, "is", got, "expected", (r, g, b))
            return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
