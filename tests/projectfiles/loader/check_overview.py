#!/usr/bin/env python3
"""Peaks per 128-frame block and channel of an audio file, decoded by ffmpeg
to 16-bit PCM: for each block the larger of its maximum and its negated
minimum (held to 32767), both starting at 0. Prints one line per block with
the channel values separated by spaces."""
import struct
import subprocess
import sys

path, channels = sys.argv[1], int(sys.argv[2])
raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-acodec", "pcm_s16le", "-"],
                     check=True, stdout=subprocess.PIPE).stdout
values = struct.unpack("<%dh" % (len(raw) // 2), raw)
frames = len(values) // channels
for block in range(frames // 128):
    peaks = []
    for c in range(channels):
        hi, lo = 0, 0
        for f in range(block * 128, block * 128 + 128):
            v = values[f * channels + c]
            hi, lo = max(hi, v), min(lo, v)
        peaks.append(max(hi, min(-lo, 32767)))
    print(" ".join(str(p) for p in peaks))
