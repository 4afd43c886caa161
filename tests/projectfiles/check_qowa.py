#!/usr/bin/env python3
"""Checks a movie project file without any RIFF library.

Walks the RIFF tree, checks that every size fits its parent and every odd
chunk has a zero pad byte, that the form is QOWA, that the top-level chunks
come in the movie order and that fixed records have their sizes. Then
prints the tree and the fields of SVIP and PROI, one "name=value" a line,
read at their byte offsets. Exits with 1 and "error: ..." on a fault."""
import struct
import sys

RECORD_SIZES = {"SVIP": 1804, "PROI": 848, "file": 2296, "brch": 292, "crsr": 128,
                "ofnm": 260, "mpri": 268, "atcr": 20, "baup": 4, "comp": 116, "hcin": 8,
                "mphd": 296, "mevt": 32}
for i in range(1, 6):
    RECORD_SIZES["teq%d" % i] = 16
    RECORD_SIZES["tpq%d" % i] = 60

# Top-level order of a movie (LISTs by their type); optional ones may be absent.
ORDER = ["SVIP", "phys", "mpli", "trks", "brcs", "crss", "phol", "PROI", "ofnm", "mpri", "atcr", "baup",
         "teq1", "teq2", "teq3", "teq4", "teq5", "tpq1", "tpq2", "tpq3", "tpq4", "tpq5", "comp",
         "mdrx", "q1dx", "q2dx"]
REQUIRED = ["SVIP", "trks", "brcs", "crss", "PROI", "atcr", "baup", "comp"]
CONTAINERS = ("mpli", "mprj")


def walk(data, start, end, depth, out, path):
    pos = start
    items = []
    while pos + 8 <= end:
        ckid = data[pos:pos + 4].decode("latin-1")
        (size,) = struct.unpack("<I", data[pos + 4:pos + 8])
        body = pos + 8
        if body + size > end:
            raise ValueError("chunk %r at %d runs past its parent" % (ckid, pos))
        if ckid in ("RIFF", "LIST"):
            form = data[body:body + 4].decode("latin-1")
            out.append("%s%s %d %s" % ("  " * depth, ckid, size, form))
            items.append((form, body, size))
            walk(data, body + 4, body + size, depth + 1, out, path + [form])
        else:
            out.append("%s%s %d" % ("  " * depth, ckid, size))
            items.append((ckid, body, size))
            if ckid in RECORD_SIZES and size != RECORD_SIZES[ckid]:
                raise ValueError("%s has %d bytes, not %d" % (ckid, size, RECORD_SIZES[ckid]))
            if ckid in CONTAINERS:
                walk(data, body, body + size, depth + 1, out, path + [ckid])
        pos = body + size
        if size & 1:
            if pos >= len(data) or data[pos] != 0:
                raise ValueError("chunk %r at %d lacks a zero pad byte" % (ckid, body - 8))
            pos += 1
    if pos != end:
        raise ValueError("chunk sizes do not fill their parent at %d (end %d)" % (pos, end))
    return items


def cstr(b):
    return b.split(b"\0", 1)[0].decode("latin-1")


def main():
    data = open(sys.argv[1], "rb").read()
    out = []
    try:
        if data[0:4] != b"RIFF" or data[8:12] != b"QOWA":
            raise ValueError("not a RIFF QOWA file")
        (riff_size,) = struct.unpack("<I", data[4:8])
        if 8 + riff_size + (riff_size & 1) != len(data):
            raise ValueError("RIFF size %d does not match the file length %d" % (riff_size, len(data)))
        walk(data, 0, len(data), 0, out, [])
        top = walk(data, 12, 8 + riff_size, 1, [], [])
        names = [t[0] for t in top]
        for r in REQUIRED:
            if r not in names:
                raise ValueError("missing %s" % r)
        ranks = []
        for n in names:
            if n not in ORDER:
                raise ValueError("unexpected top-level chunk %s" % n)
            ranks.append(ORDER.index(n))
        for a, b, na, nb in zip(ranks, ranks[1:], names, names[1:]):
            if b < a or (b == a and na != "mpri"):
                raise ValueError("%s before %s" % (na, nb))
    except ValueError as e:
        print("error: %s" % e)
        return 1
    print("\n".join(out))
    chunks = {t[0]: (t[1], t[2]) for t in top}
    body, _ = chunks["SVIP"]
    s = data[body:body + 1804]
    q = lambda fmt, off: struct.unpack_from(fmt, s, off)[0]
    print("svip.size=%d" % q("<q", 0))
    print("svip.tracks=%d" % q("<i", 8))
    print("svip.kind=%d" % q("<i", 12))
    print("svip.rate=%d" % q("<i", 16))
    print("svip.version=%d" % q("<i", 20))
    print("svip.fps=%.6f" % q("<d", 24))
    print("svip.bpm=%.3f" % q("<f", 32))
    print("svip.wordA=%d" % q("<i", 36))
    print("svip.verSignature=%08x" % q("<I", 40))
    print("svip.date=%d" % q("<i", 92))
    print("svip.width=%d" % q("<i", 96))
    print("svip.height=%d" % q("<i", 100))
    print("svip.aspect=%.6f" % q("<d", 104))
    print("svip.tracks2=%d" % q("<i", 112))
    print("svip.discFlags=%d" % q("<i", 116))
    print("svip.disc1=%d" % q("<i", 120))
    print("svip.discText=%s" % cstr(s[128:256]))
    print("svip.name=%s" % cstr(s[1292:1548]))
    print("svip.reservedZero=%d" % int(not any(s[260:1292]) and not any(s[1548:1804])))
    body, _ = chunks["PROI"]
    p = data[body:body + 848]
    r = lambda fmt, off: struct.unpack_from(fmt, p, off)[0]
    print("proi.views=%d" % r("<i", 0))
    print("proi.drawMode=%d" % r("<i", 8))
    print("proi.rate=%d" % r("<i", 20))
    print("proi.const4=%d" % r("<i", 24))
    print("proi.bpm=%.3f" % r("<f", 32))
    print("proi.resolution=%d" % r("<i", 36))
    print("proi.rasterOn=%d" % r("<h", 48))
    print("proi.unit=%d" % r("<i", 56))
    print("proi.view0=%d,%d,%d,%d" % (r("<i", 88), r("<i", 92), r("<q", 96), r("<q", 104)))
    print("proi.flags=%d" % r("<I", 188))
    print("proi.bpmRaster=%.3f" % r("<f", 196))
    print("proi.one=%.3f" % r("<d", 472))
    print("proi.saveTime=%d" % r("<i", 484))
    print("proi.level3dB=%.3f" % r("<f", 528))
    print("proi.text1=%s" % cstr(p[540:556]))
    print("proi.firstTrack=%d" % r("<i", 684))
    print("proi.lastTrack=%d" % r("<i", 688))
    print("proi.fps=%.6f" % r("<d", 720))
    print("proi.bpmInitial=%.3f" % r("<d", 728))
    print("proi.state=%d" % r("<I", 740))
    print("proi.bars=%d/%d" % (r("<i", 836), r("<i", 840)))
    for name, (body, size) in chunks.items():
        if name == "atcr":
            print("atcr=%s" % ",".join(str(v) for v in struct.unpack_from("<5i", data, body)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
