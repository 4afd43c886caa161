#!/usr/bin/env python3
"""Reads the tracks and objects of a movie project file on its own.

Finds LIST trks, and in it every LIST trck / mtrc with its trci record and
its LIST objs, and LIST phol. Prints "name=value" lines read at the byte
offsets of the records:
  trck<i>.name, .flags1, .flags2, .flags3, .volume, .volumeFactor, .words,
  .fx, .trciSize, .objects
  trck<i>.obj<j>.chunks (chunk ids in order, with sizes), .file, .sample,
  .start, .end, .startTime, .endTime, .flagsA, .flagsB, .name, .volume,
  .fadeIn, .fadeOut, .track, .timeFactor, .midi, .sfnm, .oeffVersion,
  .oeffA, .oefcVersion, .fxValue<n> (from oefa), .usgr, .odec (flags,file)
  phol.obj<j>.* likewise.
Exits with 1 and "error: ..." when a size does not fit its parent, a pad
byte is missing or a record is too short."""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from riffchunks import chunks, lists, riff_body, run  # noqa: E402


def i32(b, at):
    return struct.unpack("<i", b[at:at + 4])[0]


def u32(b, at):
    return struct.unpack("<I", b[at:at + 4])[0]


def i64(b, at):
    return struct.unpack("<q", b[at:at + 8])[0]


def f32(b, at):
    return struct.unpack("<f", b[at:at + 4])[0]


def cstr(b):
    return b.split(b"\0", 1)[0].decode("latin-1")


def dump_object(data, start, end, prefix, out):
    ids = []
    for ckid, body, size in chunks(data, start, end):
        rec = data[body:body + size]
        if ckid == "LIST":
            ids.append("LIST:" + rec[:4].decode("latin-1"))
            continue
        ids.append("%s:%d" % (ckid, size))
        if ckid == "objc":
            out.append("%s.file=%d" % (prefix, i32(rec, 0)))
            out.append("%s.sample=%d" % (prefix, i32(rec, 4)))
            out.append("%s.start=%d" % (prefix, i32(rec, 8)))
            out.append("%s.end=%d" % (prefix, i32(rec, 12)))
            out.append("%s.startTime=%d" % (prefix, i64(rec, 16)))
            out.append("%s.endTime=%d" % (prefix, i64(rec, 24)))
            out.append("%s.flagsA=%x" % (prefix, u32(rec, 48)))
            out.append("%s.volume=%d" % (prefix, i32(rec, 88)))
            out.append("%s.fadeIn=%d" % (prefix, i64(rec, 72)))
            out.append("%s.fadeOut=%d" % (prefix, i64(rec, 80)))
            out.append("%s.name=%s" % (prefix, cstr(rec[120:156])))
            out.append("%s.flagsB=%x" % (prefix, u32(rec, 208)))
            out.append("%s.track=%d" % (prefix, i32(rec, 232)))
            out.append("%s.timeFactor=%.4f" % (prefix, f32(rec, 188)))
            out.append("%s.midi=%d" % (prefix, i32(rec, 256)))
            out.append("%s.minus1=%d,%d" % (prefix, i32(rec, 176), i32(rec, 228)))
        elif ckid == "sfnm":
            out.append("%s.sfnm=%s" % (prefix, rec.decode("latin-1")))
        elif ckid == "oeff":
            out.append("%s.oeffVersion=%d" % (prefix, i32(rec, 220)))
            out.append("%s.oeffA=%x" % (prefix, u32(rec, 0)))
            out.append("%s.oeffFixed=%d,%d,%d,%d" % (prefix, i32(rec, 12), i32(rec, 28), i32(rec, 32),
                                                     int(f32(rec, 136))))
        elif ckid == "oefa":
            for n in (12, 42, 86):
                out.append("%s.fxValue%d=%d" % (prefix, n, i32(rec, 4 * n)))
        elif ckid == "oefc":
            out.append("%s.oefcVersion=%d" % (prefix, i32(rec, 16)))
        elif ckid == "usgr":
            out.append("%s.usgr=%d,%d,%d" % (prefix, i32(rec, 0), i32(rec, 4), i32(rec, 8)))
        elif ckid == "otrn":
            out.append("%s.otrn=%.1f,%d" % (prefix, f32(rec, 0), i32(rec, 4)))
        elif ckid == "odec":
            out.append("%s.odec=%x,%s" % (prefix, u32(rec, 0), cstr(rec[4:])))
    out.append("%s.chunks=%s" % (prefix, " ".join(ids)))


def check(data, out):
    tracks = 0
    for form, start, end in lists(data, *riff_body(data, "QOWA")):
        if form == "trks":
            for kind, tstart, tend in lists(data, start, end):
                prefix = "trck%d" % tracks if kind == "trck" else "mtrc"
                if kind == "trck":
                    tracks += 1
                objects = 0
                for ckid, body, size in chunks(data, tstart, tend):
                    rec = data[body:body + size]
                    if ckid == "trci":
                        out.append("%s.trciSize=%d" % (prefix, size))
                        out.append("%s.flags1=%x" % (prefix, u32(rec, 0)))
                        out.append("%s.volumeFactor=%.4f" % (prefix, f32(rec, 12)))
                        out.append("%s.flags2=%x" % (prefix, u32(rec, 40)))
                        out.append("%s.name=%s" % (prefix, cstr(rec[44:84])))
                        out.append("%s.volume=%d" % (prefix, int(f32(rec, 100))))
                        out.append("%s.words=%s" % (prefix, ",".join(
                            str(i32(rec, at)) for at in (20, 24, 36, 84, 88, 92, 96, 416))))
                        out.append("%s.fx=%s" % (prefix, ",".join("%x" % u32(rec, 116 + 4 * i) for i in range(4))))
                        out.append("%s.flags3=%x" % (prefix, u32(rec, 152)))
                    elif ckid == "LIST" and rec[:4] == b"objs":
                        dump_object(data, body + 4, body + size, "%s.obj%d" % (prefix, objects), out)
                        objects += 1
                out.append("%s.objects=%d" % (prefix, objects))
        elif form == "phol":
            objects = 0
            for kind, ostart, oend in lists(data, start, end):
                dump_object(data, ostart, oend, "phol.obj%d" % objects, out)
                objects += 1
    out.append("tracks=%d" % tracks)


if __name__ == "__main__":
    sys.exit(run(check, show_partial=True))
