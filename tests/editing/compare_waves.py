"""Compares the frames of two wave files.

usage: compare_waves.py EXPECTED ACTUAL
Exits 0 when both have the same channels, width, rate and frames; else
names the first difference.
"""
import sys
import wave


def read(path):
    with wave.open(path, "rb") as w:
        return (w.getnchannels(), w.getsampwidth(), w.getframerate()), w.readframes(w.getnframes())


def main():
    (expected_format, expected), (actual_format, actual) = read(sys.argv[1]), read(sys.argv[2])
    if expected_format != actual_format:
        print(f"format {actual_format}, expected {expected_format}")
        return 1
    if len(expected) != len(actual):
        print(f"{len(actual)} bytes, expected {len(expected)}")
        return 1
    for i, (a, b) in enumerate(zip(expected, actual)):
        if a != b:
            print(f"first difference at byte {i}")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
