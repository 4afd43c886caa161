#!/usr/bin/env python3
"""Reads the JPEG frames a ZQV file held (written by zqv_check.py into a
folder as <n>.jpg) and prints, for each frame in order, the column where a
bright vertical bar on a dark ground stands (the middle of the columns
brighter than half the brightest one), and the frames' size."""
import os
import sys

import numpy
from PIL import Image


def main():
    folder = sys.argv[1]
    names = sorted((n for n in os.listdir(folder) if n.endswith(".jpg")), key=lambda n: int(n.split(".")[0]))
    bars, size = [], None
    for name in names:
        picture = numpy.asarray(Image.open(os.path.join(folder, name)).convert("L"), dtype=float)
        size = (picture.shape[1], picture.shape[0])
        columns = picture.mean(axis=0)
        bright = numpy.nonzero(columns > columns.max() / 2)[0]
        bars.append(int(round((bright.min() + bright.max()) / 2)))
    print("size=%dx%d" % size)
    print("bars=" + ",".join(str(b) for b in bars))


if __name__ == "__main__":
    main()
