"""Compares a wave file with raw 16-bit PCM of the same channel count after
the shift (of at most 4096 frames either way) that lines them up best, as
encoders' start delays differ between decoders. Prints shift, the frames
compared and the largest difference there."""
import sys
import wave

import numpy as np

path, raw_path, channels = sys.argv[1], sys.argv[2], int(sys.argv[3])
with wave.open(path, "rb") as w:
    own = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, w.getnchannels())
ref = np.fromfile(raw_path, dtype="<i2").reshape(-1, channels)
best = None
for shift in range(-4096, 4097):
    a = own[max(shift, 0):]
    b = ref[max(-shift, 0):]
    n = min(len(a), len(b))
    if n < len(ref) // 2:
        continue
    diff = int(np.abs(a[:n, :1].astype(np.int32) - b[:n, :1]).max())
    if best is None or diff < best[0]:
        best = (diff, shift, n)
    if diff == 0:
        break
a = own[max(best[1], 0):]
b = ref[max(-best[1], 0):]
n = min(len(a), len(b))
print(f"shift={best[1]} frames={n} reference={len(ref)} maxdiff={int(np.abs(a[:n].astype(np.int32) - b[:n]).max())}")
