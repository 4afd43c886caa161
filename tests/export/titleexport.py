#!/usr/bin/env python3
"""Decodes the first frame of an exported PAL movie with ffmpeg.

titleexport.py MOVIE: prints the yellow pixels of the middle rows (where a
centred title lies) and the mean red and blue of the top rows (video only).
"""

import subprocess
import sys

import numpy

raw = subprocess.run(["ffmpeg", "-v", "error", "-i", sys.argv[1], "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                      "rgb24", "-"], check=True, capture_output=True).stdout
frame = numpy.frombuffer(raw, numpy.uint8).reshape(576, 720, 3).astype(int)
middle, edge = frame[248:328], frame[0:80]
yellow = (middle[:, :, 0] > 200) & (middle[:, :, 1] > 200) & (middle[:, :, 2] < 80)
print(f"yellow={int(yellow.sum())}")
print(f"edgeRed={int(round(edge[:, :, 0].mean()))}")
print(f"edgeBlue={int(round(edge[:, :, 2].mean()))}")
