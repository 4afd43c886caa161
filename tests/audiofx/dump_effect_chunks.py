#!/usr/bin/env python3
"""Dumps the effect lists of a RIFF file without a RIFF library, refusing a
tree whose sizes do not add up or whose effect records have the wrong size.

Usage: dump_effect_chunks.py FILE
Prints "AUFX" for each effect array, then one line per effect record,
indented by its depth below it:
  effect type=<n> count=<n> version=<hex> mode=<hex> props=<hex>
  param id=<n> name=<text> min=<f> max=<f> default=<f> value=<f> tag=<n>
  block id=<n> size=<n> kind=<n> hex=<the first 32 bytes>
and checks each header's count against the records that follow it."""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402


def children(data, start, end):
    return list(riffchunks.chunks(data, start, end))


def effect(data, start, end, depth, out):
    kids = children(data, start, end)
    if not kids or kids[0].id != "FXHD" or kids[0].size != 32:
        raise ValueError("effect at %d does not start with a 32-byte FXHD" % start)
    version, _, count, type_word, mode, props, _, _ = struct.unpack_from("<8I", data, kids[0].body)
    pad = "  " * depth
    out.append("%seffect type=%d count=%d version=%08x mode=%x props=%x"
               % (pad, type_word & 0x0FFFFFFF, count, version, mode, props))
    params = subeffects = 0
    for kid in kids[1:]:
        if kid.id != "LIST" or riffchunks.list_type(data, kid) != "AFXD":
            continue
        for c in children(data, kid.body + 4, kid.body + kid.size):
            if c.id == "AFXP":
                if c.size != 44:
                    raise ValueError("AFXP of %d bytes" % c.size)
                pid, = struct.unpack_from("<i", data, c.body)
                name = data[c.body + 4:c.body + 24].split(b"\0")[0].decode("latin-1")
                lo, hi, default, value = struct.unpack_from("<4f", data, c.body + 24)
                tag, = struct.unpack_from("<i", data, c.body + 40)
                out.append("%s  param id=%d name=%s min=%g max=%g default=%g value=%g tag=%d"
                           % (pad, pid, name, lo, hi, default, value, tag))
                params += 1
            elif c.id == "LIST" and riffchunks.list_type(data, c) == "FXUL":
                parts = children(data, c.body + 4, c.body + c.size)
                if [p.id for p in parts] != ["FXUH", "FXUD"] or parts[0].size != 12:
                    raise ValueError("FXUL at %d is not FXUH + FXUD" % c.body)
                bid, size, kind = struct.unpack_from("<iii", data, parts[0].body)
                if size != parts[1].size:
                    raise ValueError("FXUH size %d, FXUD holds %d" % (size, parts[1].size))
                out.append("%s  block id=%d size=%d kind=%d hex=%s"
                           % (pad, bid, size, kind, data[parts[1].body:parts[1].body + min(size, 32)].hex()))
            elif c.id == "LIST" and riffchunks.list_type(data, c) == "AFXE":
                effect(data, c.body + 4, c.body + c.size, depth + 1, out)
                subeffects += 1
    stated = subeffects if subeffects else params
    if count != stated and not (subeffects == 0 and params <= count):
        raise ValueError("header count %d, %d records follow" % (count, stated))


def scan(data, start, end, out):
    for c in riffchunks.chunks(data, start, end):
        if c.id in riffchunks.LISTS:
            kind = riffchunks.list_type(data, c)
            if kind == "AFXE":
                effect(data, c.body + 4, c.body + c.size, 0, out)
            elif kind == "AUFX":
                out.append("AUFX")
                for e in riffchunks.lists(data, c.body + 4, c.body + c.size):
                    if e[0] == "AFXE":
                        effect(data, e[1], e[2], 1, out)
            else:
                scan(data, c.body + 4, c.body + c.size, out)


def check(data, out):
    form = data[8:12].decode("latin-1")
    start, end = riffchunks.riff_body(data, form)
    scan(data, start, end, out)


sys.exit(riffchunks.run(check))
