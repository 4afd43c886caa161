"""Checks a wave file and its overview header file written by the model.

usage: check_wave.py WAV HEADER FRAMES CHANNELS RATE BITS
The sample values follow the generator of the C++ test (Value below).
"""
import struct
import sys
import wave


def value(i, bits):
    # the same formula as the test: a ramp folded into the sample range
    if bits == 16:
        return ((i * 7919 + (i >> 3) * 31) % 65536) - 32768
    return ((i * 104729 + (i >> 5) * 17) % 16777216) - 8388608


def main():
    wav, header, frames, channels, rate, bits = sys.argv[1:7]
    frames, channels, rate, bits = int(frames), int(channels), int(rate), int(bits)
    width = bits // 8
    with wave.open(wav, "rb") as w:
        assert w.getnchannels() == channels, w.getnchannels()
        assert w.getsampwidth() == width, w.getsampwidth()
        assert w.getframerate() == rate, w.getframerate()
        assert w.getnframes() == frames, (w.getnframes(), frames)
        data = w.readframes(frames)
    values = [int.from_bytes(data[k:k + width], "little", signed=True) for k in range(0, len(data), width)]
    expected = [value(i, bits) for i in range(frames * channels)]
    if values != expected:
        bad = next(i for i in range(len(values)) if values[i] != expected[i])
        raise SystemExit("value %d: %d != %d" % (bad, values[bad], expected[bad]))
    # block align in the fmt chunk
    with open(wav, "rb") as f:
        raw = f.read(36)
    assert raw[0:4] == b"RIFF" and raw[8:12] == b"WAVE" and raw[12:16] == b"fmt "
    align = struct.unpack_from("<H", raw, 32)[0]
    assert align == channels * width, align
    if header == "-":
        print("ok")
        return
    # level one of the overview: per channel one peak per 128 frames
    with open(header, "rb") as f:
        peaks = f.read()
    count = len(peaks) // 2
    got = list(struct.unpack("<%dh" % count, peaks[:count * 2]))
    groups = frames // 128
    assert count == groups * channels, (count, groups * channels)
    top = (1 << (bits - 1)) - 1
    for g in range(groups):
        for c in range(channels):
            chunk = [expected[(g * 128 + k) * channels + c] for k in range(128)]
            hi = max(0, max(chunk))
            lo = min(0, min(chunk))
            want = max(hi, min(-lo, top))
            if got[g * channels + c] != want:
                raise SystemExit("peak %d/%d: %d != %d" % (g, c, got[g * channels + c], want))
    print("ok")


main()
