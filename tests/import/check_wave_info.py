#!/usr/bin/env python3
"""Checks a wave file decoded from Ogg Vorbis with tools independent of the
program: python's wave module reads the format and the samples, and a plain
chunk walk lists the INFO texts and the private "pako" chunk.

Usage: check_wave_info.py WAVE [RAW]
Prints "channels=C rate=R width=W frames=N", then one line per INFO text
("INFO INAM=..."), then "pako SIZE version=V bpmint=I bpmfrc=F" when that
chunk is there, then "top CHUNK..." with the ids of the form's chunks. With
RAW (16-bit little-endian samples), also prints "maxdiff=D" between the
wave's samples and RAW over the shorter of the two."""
import struct
import sys
import wave


def chunks(data, start, end):
    pos = start
    while pos + 8 <= end:
        ckid = data[pos:pos + 4].decode("latin-1")
        (size,) = struct.unpack("<I", data[pos + 4:pos + 8])
        if pos + 8 + size > end:
            raise SystemExit("chunk %r runs past its parent" % ckid)
        yield ckid, pos + 8, size
        pos += 8 + size + (size & 1)


def main():
    path = sys.argv[1]
    with wave.open(path, "rb") as w:
        frames = w.readframes(w.getnframes())
        print("channels=%d rate=%d width=%d frames=%d" % (w.getnchannels(), w.getframerate(),
                                                          w.getsampwidth(), w.getnframes()))
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit("not a RIFF WAVE file")
    (riff_size,) = struct.unpack("<I", data[4:8])
    top = []
    for ckid, body, size in chunks(data, 12, 8 + riff_size):
        top.append(ckid)
        if ckid == "LIST" and data[body:body + 4] == b"INFO":
            for sub, sbody, ssize in chunks(data, body + 4, body + size):
                text = data[sbody:sbody + ssize]
                if not text.endswith(b"\0"):
                    raise SystemExit("INFO text %s lacks its zero" % sub)
                print("INFO %s=%s" % (sub, text[:-1].decode("utf-8")))
        if ckid == "pako":
            version, bg, fg, tc, bpmint, bpmfrc = struct.unpack("<6I", data[body:body + 24])
            print("pako %d version=%d bpmint=%d bpmfrc=%d" % (size, version, bpmint, bpmfrc))
    print("top " + " ".join(top))
    if len(sys.argv) > 2:
        raw = open(sys.argv[2], "rb").read()
        n = min(len(raw), len(frames)) // 2
        a = struct.unpack("<%dh" % n, frames[:2 * n])
        b = struct.unpack("<%dh" % n, raw[:2 * n])
        print("maxdiff=%d compared=%d" % (max((abs(x - y) for x, y in zip(a, b)), default=0), n))


main()
