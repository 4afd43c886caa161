#!/usr/bin/env python3
"""Prints, for each step of a gated wave file, the level of the output
against the input over the step's middle (its seams left out): "step ratio".

    gater_step_levels.py INPUT GATED STEPS
"""
import sys
import wave

import numpy as np


def frames(path):
    with wave.open(path, "rb") as w:
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
        return data.reshape(-1, w.getnchannels())


source, gated, steps = frames(sys.argv[1]), frames(sys.argv[2]), int(sys.argv[3])
length = len(source) // steps
for step in range(steps):
    middle = slice(step * length + 150, (step + 1) * length - 150)
    rms = lambda x: np.sqrt(np.mean(x[middle] ** 2))
    print(step, rms(gated) / rms(source))
