"""Reads a 16-bit wave file with numpy and prints, for each stretch of
frames given as FROM:TO, the RMS level of each channel in dB of full scale
(sine RMS, so a full-scale sine reads 0), or -inf for silence."""
import sys
import wave

import numpy as np

with wave.open(sys.argv[1], "rb") as w:
    channels = w.getnchannels()
    data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, channels).astype(np.float64)
for stretch in sys.argv[2:]:
    begin, end = (int(v) for v in stretch.split(":"))
    rms = np.sqrt(np.mean(data[begin:end] ** 2, axis=0))
    levels = [20 * np.log10(r * np.sqrt(2) / 32768) if r > 0 else float("-inf") for r in rms]
    print(" ".join("%.3f" % level for level in levels))
