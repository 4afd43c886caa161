#!/usr/bin/env python3
"""Reads a WAVE file and its ".H0" peak file with python's wave module and
struct, independently of the program.

Usage: check_stream_wave.py WAVE PEAKS
Prints "channels=C rate=R width=W frames=N", "sum=S" (the sum of all
samples) and "peaks=l,r l,r ..." from the peak file."""
import struct
import sys
import wave


def main():
    with wave.open(sys.argv[1], "rb") as w:
        data = w.readframes(w.getnframes())
        print("channels=%d rate=%d width=%d frames=%d" % (w.getnchannels(), w.getframerate(),
                                                          w.getsampwidth(), w.getnframes()))
    samples = struct.unpack("<%dh" % (len(data) // 2), data)
    print("sum=%d" % sum(samples))
    raw = open(sys.argv[2], "rb").read()
    values = struct.unpack("<%dh" % (len(raw) // 2), raw)
    print("peaks=" + " ".join("%d,%d" % (values[i], values[i + 1]) for i in range(0, len(values), 2)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
