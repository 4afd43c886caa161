"""Compares the frames of two wave files.

usage: compare_waves.py EXPECTED ACTUAL [TOLERANCE]
Exits 0 when both have the same channels, width, rate and frames (16-bit
values may differ by TOLERANCE, default 0); else names the first difference.
An expected file without sound is refused: two silent files are the same
whatever the code under test did.
"""
import array
import sys
import wave


def read(path):
    with wave.open(path, "rb") as w:
        return (w.getnchannels(), w.getsampwidth(), w.getframerate()), w.readframes(w.getnframes())


def silent(width, frames, tolerance):
    """No value reaches past the tolerance (an empty file is silent too)."""
    if width == 2:
        return all(abs(v) <= tolerance for v in array.array("h", frames))
    quiet = 0x80 if width == 1 else 0
    return all(b == quiet for b in frames)


def main():
    (expected_format, expected), (actual_format, actual) = read(sys.argv[1]), read(sys.argv[2])
    tolerance = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    if silent(expected_format[1], expected, tolerance):
        print(f"the expected file {sys.argv[1]} holds no sound")
        return 2
    if expected_format != actual_format:
        print(f"format {actual_format}, expected {expected_format}")
        return 1
    if len(expected) != len(actual):
        print(f"{len(actual)} bytes, expected {len(expected)}")
        return 1
    if tolerance and expected_format[1] == 2:
        a, b = array.array("h", expected), array.array("h", actual)
        for i, (x, y) in enumerate(zip(a, b)):
            if abs(x - y) > tolerance:
                print(f"value {i}: {y}, expected {x}")
                return 1
        return 0
    for i, (a, b) in enumerate(zip(expected, actual)):
        if a != b:
            print(f"first difference at byte {i}")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
