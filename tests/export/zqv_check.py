#!/usr/bin/env python3
"""Checks a ZQV file against the container's description, independently of
the program: the chunk order, the header, and that every frame-table entry
points at a chunk of its kind and size (a dropped frame repeating the entry
before it). Prints the facts as key=value lines; with a folder argument it
also writes each video payload (or each field of it) there as JPEG files.
Exits with 1 and a message on the first violation."""
import os
import struct
import sys

LISTS = (b"ZQRIFF64", b"ZQLIST64", b"ZQLIST32")


def fail(msg):
    print("ERROR", msg)
    sys.exit(1)


def fourcc(code):
    """A compression code as its four characters; 0 to 3 (RGB and its kin) as numbers."""
    return struct.pack("<I", code).decode("latin-1") if code > 3 else str(code)


def children(data, start, end):
    at = start
    while at < end:
        cid, size = struct.unpack_from("<8sQ", data, at)
        if cid in LISTS:
            yield at, cid, size, data[at + 16:at + 24], at + 24
            at += 24 + size
        else:
            yield at, cid, size, None, at + 16
            at += 16 + size
    if at != end:
        fail("children overrun their list")


def frame_table(data, table):
    """The video entries (position, size) and audio entries (position, size,
    first sample, samples) of the frame-table list."""
    vfte, afte = [], []
    at = table[4]
    while at < table[4] + table[2]:
        tid, tsize = struct.unpack_from("<4sI", data, at)
        body = data[at + 8:at + 8 + tsize]
        (vfte if tid == b"VFTE" else afte).append(
            struct.unpack("<QI", body) if tid == b"VFTE" else struct.unpack("<QIQI", body))
        at += 8 + tsize
    return vfte, afte


def main():
    data = open(sys.argv[1], "rb").read()
    out_dir = sys.argv[2] if len(sys.argv) > 2 else None
    cid, size = struct.unpack_from("<8sQ", data, 0)
    if cid != b"ZQRIFF64" or data[16:24] != b"ZQJVID64" or 24 + size != len(data):
        fail("root list")
    kids = list(children(data, 24, len(data)))
    ids = [k[1] for k in kids]
    header = data[kids[0][4]:kids[0][4] + 112]
    (hsize, version, table_pos, nvideo, maxv0, quality, res1, res2, rate, width, height, w2, h2, flags, maxv,
     naudio, maxa, res3, aspect, compression, res4, audio_len) = struct.unpack("<IIQQIIIIdIIIIIIQIIdIIQ", header)
    expected = [b"ZQJVH264", b"ZQJVHD64"] + ([b"ZQWFMT64"] if flags & 4 else []) + \
        [b"ZQJVCO64", b"ZQJVPD64", b"ZQLIST64", b"ZQJVFT64", b"ZQLIST32"]
    if ids != expected:
        fail("chunk order %s" % ids)
    if data[kids[1][4]:kids[1][4] + 72] != header[:72]:
        fail("short header differs")
    sample_rate = 0
    if flags & 4:
        fmt = next(k for k in kids if k[1] == b"ZQWFMT64")
        sample_rate = struct.unpack_from("<I", data, fmt[4] + 4)[0]
    frames = next(k for k in kids if k[1] == b"ZQLIST64")
    if frames[3] != b"ZQJVFL64":
        fail("frames list type")
    chunks = {k[0]: k for k in children(data, frames[4], frames[4] + frames[2])}
    table = next(k for k in kids if k[1] == b"ZQLIST32")
    if table_pos != next(k for k in kids if k[1] == b"ZQJVFT64")[0]:
        fail("frame table position")
    vfte, afte = frame_table(data, table)
    dropped = 0
    payloads = []
    for i, (pos, sz) in enumerate(vfte):
        if i > 0 and (sz == 0 or (pos, sz) == vfte[i - 1]):
            dropped += 1
            if pos != vfte[i - 1][0]:
                fail("dropped frame %d does not repeat the position before it" % i)
            continue
        chunk = chunks.get(pos)
        if not chunk or chunk[1] != b"ZQJVVF64" or chunk[2] + 16 != sz:
            fail("video entry %d" % i)
        payloads.append(data[pos + 16:pos + sz])
    for i, (pos, sz, start, length) in enumerate(afte):
        chunk = chunks.get(pos)
        if not chunk or chunk[1] != b"ZQJVAF64" or chunk[2] + 16 != sz:
            fail("audio entry %d" % i)
        head_size, head_start, head_len = struct.unpack_from("<IQI", data, pos + 16)
        if (head_size, head_start, head_len) != (16, start, length):
            fail("audio head %d" % i)
    v0 = next(k for k in kids if k[1] == b"ZQJVFT64")
    v0_values = struct.unpack_from("<%dQ" % (v0[2] // 8), data, v0[4])
    if len(v0_values) != len(vfte) + 1 or list(v0_values[:-1]) != [p for p, _ in vfte]:
        fail("version-0 table")
    if out_dir:
        for n, payload in enumerate(payloads):
            if flags & 0x18:
                if payload[:4] != b"FLDA":
                    fail("field payload %d" % n)
                a = struct.unpack_from("<I", payload, 4)[0]
                open(os.path.join(out_dir, "%d_a.jpg" % n), "wb").write(payload[8:8 + a])
                rest = payload[8 + a:]
                if rest[:4] != b"FLDB":
                    fail("second field %d" % n)
                b = struct.unpack_from("<I", rest, 4)[0]
                open(os.path.join(out_dir, "%d_b.jpg" % n), "wb").write(rest[8:8 + b])
            else:
                open(os.path.join(out_dir, "%d.jpg" % n), "wb").write(payload)
    facts = dict(version=version, frames=nvideo, entries=len(vfte), dropped=dropped, audio=naudio,
                 audio_entries=len(afte), audio_length=audio_len, flags=flags, width=width, height=height,
                 quality=quality, maxv=maxv, maxv_actual=max(len(p) for p in payloads),
                 maxa=maxa, rate=rate, compression=fourcc(compression), audio_start=afte[0][2] if afte else -1,
                 audio_first_length=afte[0][3] if afte else -1, sample_rate=sample_rate)
    for key in sorted(facts):
        print("%s=%s" % (key, facts[key]))


if __name__ == "__main__":
    main()
