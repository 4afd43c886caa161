#!/usr/bin/env python3
"""What the virtual device played against the WAV it came from.

Usage: check_range_play.py WAV PLAYED START END
PLAYED holds the device's 16-bit stereo frames. The marked range START..END
of the WAV must be what was heard: the best match of the first heard frames
lies at START, the heard sound equals the range, and nothing after the range
end is heard.
"""

import sys
import wave

import numpy as np


def main():
    wav_path, played_path, start, end = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    with wave.open(wav_path, "rb") as w:
        source = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, 2)[:, 0].astype(float)
    heard = np.frombuffer(open(played_path, "rb").read(), dtype="<i2").reshape(-1, 2)[:, 0].astype(float)
    probe = heard[:4096]
    if not probe.any():
        sys.exit("nothing was heard")
    scores = np.correlate(source, probe, mode="valid")
    lag = int(np.argmax(scores))
    if lag != start:
        sys.exit(f"the heard sound begins at {lag}, not at {start}")
    length = end - start
    if len(heard) < length:
        sys.exit(f"only {len(heard)} frames were heard of {length}")
    if not np.array_equal(heard[:length], source[start:end]):
        bad = int(np.argmax(heard[:length] != source[start:end]))
        sys.exit(f"the heard range differs from the WAV at frame {bad}")
    if np.abs(heard[length:]).max(initial=0) > 0:
        sys.exit("sound past the range end was heard")
    print("ok")


main()
