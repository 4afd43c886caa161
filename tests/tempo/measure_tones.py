"""Measures sine tones in raw mono sample files with numpy.

usage: measure_tones.py FORMAT RATE AMPLITUDE FILE FREQUENCY...
FORMAT is f32 (32-bit floats) or s16 (16-bit integers), little endian.
For each file of tones at FREQUENCY (one tone a file, files and
frequencies in the same order) prints "level THD+N" in dB: the level of
the best-fitting sine against AMPLITUDE, and what remains beside it
against the sine. The first and last 2000 frames, where filters settle,
are left out.
"""
import sys

import numpy as np


def measure(samples, rate, amplitude, hz):
    y = samples[2000:-2000].astype(np.float64)
    t = (np.arange(len(y)) + 2000) / rate
    basis = np.column_stack([np.sin(2 * np.pi * hz * t), np.cos(2 * np.pi * hz * t)])
    coefficients, *_ = np.linalg.lstsq(basis, y, rcond=None)
    fit = basis @ coefficients
    # A tone removed to the last bit reads as -300 dB.
    level = 20 * np.log10(max(np.hypot(*coefficients) / amplitude, 1e-15))
    residual = 10 * np.log10(max(np.sum((y - fit) ** 2), 1e-300) / max(np.sum(fit**2), 1e-300))
    return level, residual


def main():
    kind, rate, amplitude = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    rest = sys.argv[4:]
    files, frequencies = rest[: len(rest) // 2], rest[len(rest) // 2 :]
    dtype = np.float32 if kind == "f32" else np.int16
    for path, hz in zip(files, frequencies):
        level, residual = measure(np.fromfile(path, dtype=dtype), rate, amplitude, float(hz))
        print("%.4f %.2f" % (level, residual))


main()
