#!/usr/bin/env python3
"""Test signals for the declipper, made and judged by numpy alone.

make <kind> <clip dB> <original> <clipped>: writes a stereo signal (kind
"sweep" or "music", interleaved float32 in 16-bit units, peak 0.9 of full
scale) and the same signal clipped at <clip dB> relative to full scale.
judge <original> <clipped> <repaired>: prints the RMS error of the clipped
and of the repaired signal against the original.
"""
import sys

import numpy as np

RATE = 44100
FULL = 32768.0


def sweep(n):
    t = np.arange(n) / RATE
    # 100 Hz to 2 kHz, exponential; the right channel a quarter turn later.
    k = np.log(2000 / 100) / t[-1]
    phase = 2 * np.pi * 100 * (np.exp(k * t) - 1) / k
    return np.stack([np.sin(phase), np.sin(phase + np.pi / 2)], axis=1)


def music(n):
    rng = np.random.default_rng(7)
    t = np.arange(n) / RATE
    out = np.zeros((n, 2))
    for f0, start in ((220.0, 0.0), (330.0, 0.4), (165.0, 0.8), (262.0, 1.1)):
        env = np.clip((t - start) * 20, 0, 1) * np.exp(-np.clip(t - start, 0, None) * 1.5)
        tone = sum(np.sin(2 * np.pi * f0 * h * t + h) / h for h in range(1, 6))
        out[:, 0] += env * tone
        out[:, 1] += env * np.roll(tone, 37)
    out += 0.01 * rng.standard_normal(out.shape)
    return out


def make(kind, clip_db, original, clipped):
    n = 2 * RATE
    x = {"sweep": sweep, "music": music}[kind](n)
    x = 0.9 * FULL * x / np.max(np.abs(x))
    level = FULL * 10 ** (float(clip_db) / 20)
    x.astype(np.float32).tofile(original)
    np.clip(x, -level, level).astype(np.float32).tofile(clipped)


def judge(original, clipped, repaired):
    a, b, c = (np.fromfile(p, np.float32).astype(np.float64) for p in (original, clipped, repaired))
    rms = lambda d: np.sqrt(np.mean(d * d))
    print(rms(b - a), rms(c - a))


if __name__ == "__main__":
    {"make": make, "judge": judge}[sys.argv[1]](*sys.argv[2:])
