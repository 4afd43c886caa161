#!/usr/bin/env python3
"""Checks a movie project file without any RIFF library.

Walks the RIFF tree, checks that every size fits its parent and every odd
chunk has a zero pad byte, that the form is QOWA, that the top-level chunks
come in the movie order and that fixed records have their sizes. Then
prints the tree and the fields of SVIP and PROI, one "name=value" a line,
read at their byte offsets. Exits with 1 and "error: ..." on a fault."""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import riffchunks  # noqa: E402

RECORD_SIZES = {"SVIP": 1804, "PROI": 848, "file": 2296, "brch": 292, "crsr": 128,
                "ofnm": 260, "mpri": 268, "atcr": 20, "pdat": 144, "baup": 4, "comp": 116, "hcin": 8,
                "mphd": 296, "mevt": 32}
for i in range(1, 6):
    RECORD_SIZES["teq%d" % i] = 16
    RECORD_SIZES["tpq%d" % i] = 60

# Top-level order of a movie (LISTs by their type); optional ones may be absent.
ORDER = ["SVIP", "phys", "mpli", "trks", "brcs", "crss", "phol", "PROI", "ofnm", "mpri", "atcr", "pdat", "baup",
         "teq1", "teq2", "teq3", "teq4", "teq5", "tpq1", "tpq2", "tpq3", "tpq4", "tpq5", "comp",
         "mdrx", "q1dx", "q2dx"]
REQUIRED = ["SVIP", "trks", "brcs", "crss", "PROI", "atcr", "baup", "comp"]
CONTAINERS = ("mpli", "mprj")


def walk(data, start, end, depth=0, out=None):
    """Walks the tree between start and end, checking the sizes of the fixed
    records, and returns its first level as (id or LIST type, body, size).
    With out, appends one tree line per chunk to it."""
    items = []
    for level, chunk, form in riffchunks.walk(data, start, end, CONTAINERS, depth):
        if out is not None:
            line = "%s%s %d" % ("  " * level, chunk.id, chunk.size)
            out.append(line if form is None else "%s %s" % (line, form))
        if form is None and chunk.id in RECORD_SIZES and chunk.size != RECORD_SIZES[chunk.id]:
            raise ValueError("%s has %d bytes, not %d" % (chunk.id, chunk.size, RECORD_SIZES[chunk.id]))
        if level == depth:
            items.append((form or chunk.id, chunk.body, chunk.size))
    return items


def cstr(b):
    return b.split(b"\0", 1)[0].decode("latin-1")


def check(data, out):
    start, end = riffchunks.riff_body(data, "QOWA")
    out.append("RIFF %d QOWA" % (end - 8))
    top = walk(data, start, end, 1, out)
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
    chunks = {t[0]: (t[1], t[2]) for t in top}
    body, _ = chunks["SVIP"]
    s = data[body:body + 1804]
    q = lambda fmt, off: struct.unpack_from(fmt, s, off)[0]
    out.append("svip.size=%d" % q("<q", 0))
    out.append("svip.tracks=%d" % q("<i", 8))
    out.append("svip.kind=%d" % q("<i", 12))
    out.append("svip.rate=%d" % q("<i", 16))
    out.append("svip.version=%d" % q("<i", 20))
    out.append("svip.fps=%.6f" % q("<d", 24))
    out.append("svip.bpm=%.3f" % q("<f", 32))
    out.append("svip.wordA=%d" % q("<i", 36))
    out.append("svip.verSignature=%08x" % q("<I", 40))
    out.append("svip.date=%d" % q("<i", 92))
    out.append("svip.width=%d" % q("<i", 96))
    out.append("svip.height=%d" % q("<i", 100))
    out.append("svip.aspect=%.6f" % q("<d", 104))
    out.append("svip.tracks2=%d" % q("<i", 112))
    out.append("svip.discFlags=%d" % q("<i", 116))
    out.append("svip.disc1=%d" % q("<i", 120))
    out.append("svip.discText=%s" % cstr(s[128:256]))
    out.append("svip.name=%s" % cstr(s[1292:1548]))
    out.append("svip.reservedZero=%d" % int(not any(s[260:1292]) and not any(s[1548:1804])))
    body, _ = chunks["PROI"]
    p = data[body:body + 848]
    r = lambda fmt, off: struct.unpack_from(fmt, p, off)[0]
    if "pdat" in chunks:
        body, _ = chunks["pdat"]
        d = data[body:body + 144]
        out.append("pdat.ticks=%d" % struct.unpack_from("<q", d, 0)[0])
        out.append("pdat.text=%s" % cstr(d[8:136]))
        out.append("pdat.flags=%d" % struct.unpack_from("<I", d, 136)[0])
    out.append("proi.views=%d" % r("<i", 0))
    out.append("proi.drawMode=%d" % r("<i", 8))
    out.append("proi.rate=%d" % r("<i", 20))
    out.append("proi.const4=%d" % r("<i", 24))
    out.append("proi.bpm=%.3f" % r("<f", 32))
    out.append("proi.resolution=%d" % r("<i", 36))
    out.append("proi.rasterOn=%d" % r("<h", 48))
    out.append("proi.unit=%d" % r("<i", 56))
    out.append("proi.view0=%d,%d,%d,%d" % (r("<i", 88), r("<i", 92), r("<q", 96), r("<q", 104)))
    out.append("proi.flags=%d" % r("<I", 188))
    out.append("proi.bpmRaster=%.3f" % r("<f", 196))
    out.append("proi.one=%.3f" % r("<d", 472))
    out.append("proi.saveTime=%d" % r("<i", 484))
    out.append("proi.level3dB=%.3f" % r("<f", 528))
    out.append("proi.text1=%s" % cstr(p[540:556]))
    out.append("proi.firstTrack=%d" % r("<i", 684))
    out.append("proi.lastTrack=%d" % r("<i", 688))
    out.append("proi.fps=%.6f" % r("<d", 720))
    out.append("proi.bpmInitial=%.3f" % r("<d", 728))
    out.append("proi.state=%d" % r("<I", 740))
    out.append("proi.bars=%d/%d" % (r("<i", 836), r("<i", 840)))
    for name, (body, size) in chunks.items():
        if name == "atcr":
            out.append("atcr=%s" % ",".join(str(v) for v in struct.unpack_from("<5i", data, body)))


if __name__ == "__main__":
    sys.exit(riffchunks.run(check))
