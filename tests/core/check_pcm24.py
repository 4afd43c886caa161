#!/usr/bin/env python3
"""Independent check of the 24-bit sample conversions.

check_pcm24.py to24 <floats.f32> <packed.s24>
    every float * 8388607, rounded half to even, held to -8388608..8388352,
    must equal the little-endian signed 24-bit sample at its place.
check_pcm24.py tofloat <packed.s24> <floats.f32>
    every packed sample as the top three bytes of a 32-bit value, divided by
    2147483392, must equal the float (to float precision).
Prints the first mismatch and exits 1, or "ok N".
"""
import math
import struct
import sys


def read_floats(path):
    data = open(path, "rb").read()
    return list(struct.unpack("<%df" % (len(data) // 4), data))


def read_s24(path):
    data = open(path, "rb").read()
    return [int.from_bytes(data[i:i + 3], "little", signed=True) for i in range(0, len(data) - len(data) % 3, 3)]


def main():
    mode, a, b = sys.argv[1:4]
    if mode == "to24":
        floats, samples = read_floats(a), read_s24(b)
        if len(floats) != len(samples):
            print("count", len(floats), len(samples))
            return 1
        for i, (f, s) in enumerate(zip(floats, samples)):
            v = 0 if math.isnan(f) else max(-8388608.0, min(8388352.0, f * 8388607.0))
            want = int(round(v))
            if want != s:
                print("sample", i, "float", f, "got", s, "want", want)
                return 1
        print("ok", len(samples))
        return 0
    samples, floats = read_s24(a), read_floats(b)
    for i, (s, f) in enumerate(zip(samples, floats)):
        want = struct.unpack("<f", struct.pack("<f", (s * 256) / 2147483392.0))[0]
        if abs(want - f) > 1e-7 * max(1.0, abs(want)):
            print("sample", i, "got", f, "want", want)
            return 1
    print("ok", len(samples))
    return 0


if __name__ == "__main__":
    sys.exit(main())
