"""Checks the wave files a multichannel split wrote against its source.

usage: check_split.py SOURCE PART [PART ...]
PART k must hold channels 2k and 2k+1 of SOURCE (a last part of one
channel the last channel), sample for sample, at the source's rate.
"""
import struct
import sys
import wave


def source_frames(path):
    # sox writes more than two channels in the extensible format, which
    # the wave module does not take: the chunks are walked here.
    data = open(path, "rb").read()
    pos, fmt, body = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", data[pos + 8:pos + 24])
        elif cid == b"data":
            body = data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    return fmt[1], fmt[5] // 8, fmt[2], body


def frames(path):
    with wave.open(path, "rb") as w:
        return w.getnchannels(), w.getsampwidth(), w.getframerate(), w.readframes(w.getnframes())


def channel(data, channels, width, index):
    step = channels * width
    return [data[k + index * width:k + (index + 1) * width] for k in range(0, len(data), step)]


def main():
    channels, width, rate, data = source_frames(sys.argv[1])
    for k, part in enumerate(sys.argv[2:]):
        pc, pw, pr, pdata = frames(part)
        assert pw == width and pr == rate, (part, pw, pr)
        for c in range(pc):
            got = channel(pdata, pc, pw, c)
            want = channel(data, channels, width, 2 * k + c)
            if got != want:
                sys.exit("%s channel %d differs (%d against %d frames)" % (part, c, len(got), len(want)))


main()
