#!/usr/bin/env python3
"""Checks an overview file (".H0") against the wave it was drawn from: for
every complete block of 128 sample frames one 16-bit peak per channel, the
larger of the block's maximum and -(minimum + 1), both starting at 0. Prints the peak count the wave asks for and the overview's; exits
1 when they differ, or with --values when a peak differs.

    wave_overview_peaks.py WAVE OVERVIEW [--values]
"""
import sys
import wave

import numpy

with wave.open(sys.argv[1], "rb") as source:
    channels = source.getnchannels()
    samples = numpy.frombuffer(source.readframes(source.getnframes()), dtype="<i2")
blocks = len(samples) // channels // 128
frames = samples[: blocks * 128 * channels].astype(numpy.int32).reshape(blocks, 128, channels)
expected = numpy.maximum(numpy.maximum(frames.max(axis=1), 0), -(numpy.minimum(frames.min(axis=1), 0) + 1)).reshape(-1)
overview = numpy.fromfile(sys.argv[2], dtype="<i2")
print("peaks", expected.size, "overview", overview.size)
if overview.size != expected.size:
    sys.exit(1)
if "--values" in sys.argv and not numpy.array_equal(overview, expected):
    print("first difference at peak", int(numpy.argmax(overview != expected)))
    sys.exit(1)
