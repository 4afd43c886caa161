#!/usr/bin/env python3
"""Prints, for each step of a gated mono 16-bit raw file, the frequency with
the most energy: "step frequency" lines.

    gater_filter_peaks.py FILE RATE STEPS
"""
import sys

import numpy as np

path, rate, steps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
values = np.fromfile(path, dtype="<i2").astype(np.float64)
length = len(values) // steps
for step in range(steps):
    # The filter settles during the step's first quarter.
    part = values[step * length + length // 4:(step + 1) * length]
    spectrum = np.abs(np.fft.rfft(part * np.hanning(len(part))))
    smooth = np.convolve(spectrum, np.ones(31) / 31, mode="same")
    frequencies = np.fft.rfftfreq(len(part), 1.0 / rate)
    print(step, frequencies[int(np.argmax(smooth))])
