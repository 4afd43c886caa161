#!/usr/bin/env python3
"""Checks an overview file (".H0") written while recording the simulated
converter's sound: a tone of 12000 with a click of alternating +-32000 over
the first 24 frames of every second, the same on every channel, from frame 0.
The signal is made again here, and each complete block of 128 frames gives
one 16-bit peak per channel, max(maximum, -(minimum + 1)) with both taken
from 0. Prints "blocks N" and "ok", or the first peak that differs.

    tone_overview_peaks.py OVERVIEW CHANNELS RATE TONE_HZ
"""
import math
import sys

import numpy

path, channels, rate, tone = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
written = numpy.fromfile(path, dtype="<i2")
blocks = written.size // channels
print("blocks", blocks)


def sample(frame):
    if frame % rate < 24:
        return -32000 if frame % 2 else 32000
    value = 12000 * math.sin(2 * math.pi * tone * frame / rate)
    return int(math.copysign(math.floor(abs(value) + 0.5), value))


for block in range(blocks):
    values = [sample(block * 128 + i) for i in range(128)]
    peak = max(max(values), 0, -(min(min(values), 0) + 1))
    for channel in range(channels):
        if written[block * channels + channel] != peak:
            print(f"block {block} channel {channel}: {written[block * channels + channel]} against {peak}")
            sys.exit(1)
if written.size % channels:
    print("a partial block")
    sys.exit(1)
print("ok")
