"""Checks a resampled mono 16-bit wave file against linear interpolation.

usage: check_resample.py SOURCE TARGET FACTOR
Value k of the target lies at source position (k + 1) / FACTOR; the last
value of the target is not written (0). The kernel steps in 20-bit fixed
point and interpolates with 15 bits, so a value may differ by the slope
times that precision, plus one unit of rounding.
"""
import math
import sys
import wave


def values(path):
    with wave.open(path, "rb") as w:
        data = w.readframes(w.getnframes())
    return [int.from_bytes(data[k:k + 2], "little", signed=True) for k in range(0, len(data), 2)]


def main():
    source, target, factor = values(sys.argv[1]), values(sys.argv[2]), float(sys.argv[3])
    expected_length = int(len(source) * factor)
    if len(target) != expected_length:
        sys.exit("%d values, %d expected" % (len(target), expected_length))
    for k in range(len(target) - 1):
        pos = (k + 1) / factor
        i = min(int(pos), len(source) - 1)
        v0, v1 = source[i], source[min(i + 1, len(source) - 1)]
        want = v0 + math.floor((v1 - v0) * (pos - int(pos)))
        # Near a whole position the kernel may still stand on the frame
        # before: the slope on both sides counts.
        slope = max(abs(v1 - v0), abs(v0 - source[max(i - 1, 0)]))
        tolerance = 1 + slope * ((k + 1) * 2 ** -20 + 2 ** -15)
        if abs(target[k] - want) > tolerance:
            sys.exit("value %d is %d, %d expected" % (k, target[k], want))


main()
