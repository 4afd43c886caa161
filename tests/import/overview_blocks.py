"""Checks an overview file (".H0") against the wave file it describes: one
16-bit peak per channel for every complete block of 128 sample frames, the
peak of a block being max(maximum, -(minimum + 1)) with maximum and minimum
taken from 0. Prints "ok" or what differs."""
import sys
import wave

import numpy as np

wave_path, overview_path = sys.argv[1], sys.argv[2]
with wave.open(wave_path, "rb") as w:
    channels = w.getnchannels()
    frames = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, channels)
blocks = len(frames) // 128
shaped = frames[: blocks * 128].astype(np.int32).reshape(blocks, 128, channels)
peaks = np.maximum(np.maximum(shaped.max(axis=1), 0), -(np.minimum(shaped.min(axis=1), 0) + 1))
written = np.fromfile(overview_path, dtype="<i2")
if written.size != peaks.size:
    print(f"{written.size} values for {blocks} blocks of {channels} channels")
elif not np.array_equal(written, peaks.reshape(-1)):
    first = int(np.argmax(written != peaks.reshape(-1)))
    print(f"value {first}: {written[first]} against {peaks.reshape(-1)[first]}")
else:
    print("ok")
