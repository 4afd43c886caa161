"""Note onsets of a 16-bit stereo WAV file: the times (ms) where the
level, in 1 ms windows, first rises above a hundredth of the loudest window
after at least 50 ms below it. Usage: onsets.py FILE"""
import sys
import wave

import numpy


def onsets(path):
    with wave.open(path) as w:
        rate = w.getframerate()
        data = numpy.frombuffer(w.readframes(w.getnframes()), dtype=numpy.int16).reshape(-1, 2)
    level = numpy.abs(data.astype(numpy.float64)).max(axis=1)
    window = rate // 1000
    count = len(level) // window
    windows = level[: count * window].reshape(count, window).max(axis=1)
    threshold = windows.max() / 100
    found, quiet = [], 50
    for ms, value in enumerate(windows):
        if value > threshold:
            if quiet >= 50:
                found.append(ms)
            quiet = 0
        else:
            quiet += 1
    return found


if __name__ == "__main__":
    print(" ".join(str(t) for t in onsets(sys.argv[1])))
