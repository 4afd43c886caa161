"""Checks that a 16-bit wave file holds pieces of the test generator's ramp.

usage: check_pattern.py WAV CHANNELS FROM:TO [FROM:TO ...]
Each FROM:TO is a span of generator elements (frame x channels); the file
must hold the spans one after another and nothing else.
"""
import sys
import wave


def value(i):
    return ((i * 7919 + (i >> 3) * 31) % 65536) - 32768


def main():
    path, channels = sys.argv[1], int(sys.argv[2])
    expected = []
    for span in sys.argv[3:]:
        start, end = (int(x) for x in span.split(":"))
        expected.extend(value(i) for i in range(start, end))
    with wave.open(path, "rb") as w:
        assert w.getnchannels() == channels, w.getnchannels()
        assert w.getsampwidth() == 2, w.getsampwidth()
        data = w.readframes(w.getnframes())
    values = [int.from_bytes(data[k:k + 2], "little", signed=True) for k in range(0, len(data), 2)]
    if values != expected:
        first = next((k for k, (a, b) in enumerate(zip(values, expected)) if a != b), min(len(values), len(expected)))
        sys.exit("%d values, %d expected; first difference at %d" % (len(values), len(expected), first))


main()
