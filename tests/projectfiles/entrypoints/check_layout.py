#!/usr/bin/env python3
"""Walks a RIFF QOWA project file of any layout without a RIFF library.

Checks that every chunk fits its parent, odd chunks have a zero pad byte and
the RIFF size matches the file. Prints "name=value" lines:
  top=<ids>               top-level chunk ids (LIST/RIFF by their type)
  list.<type>.<n>=<ids>   children of the n-th LIST of that type
  shdp.* / srap.*         fields of a sample or range project header
  hovn=<path>             the parent video path
  data.size, data.bytes   the sample data chunk (bytes in hex, at most 64)
  mvph=<w0>,<w1>          disc project header words
  dtio=<v1>,<v2>,<text>,<v3>,<zero>
  sum.mcso / sum.mcao     checksum chunks (hex)
Exits with 1 and "error: ..." on a fault."""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import riffchunks  # noqa: E402


def walk(data, start, end, leaves, lists, parent):
    """Returns the ids of one level (LIST/RIFF by their type); adds its plain
    chunks to leaves as (parent, id, body, size) and the ids of each LIST's
    children to lists[type]."""
    ids = []
    for chunk in riffchunks.chunks(data, start, end):
        if chunk.id in riffchunks.LISTS:
            form = riffchunks.list_type(data, chunk)
            ids.append(form)
            children = walk(data, chunk.body + 4, chunk.body + chunk.size, leaves, lists, form)
            lists.setdefault(form, []).append(children)
        else:
            ids.append(chunk.id)
            leaves.append((parent, chunk.id, chunk.body, chunk.size))
    return ids


def cstr(b):
    return b.split(b"\0", 1)[0].decode("utf-8", "replace")


def check(data, out):
    start, end = riffchunks.riff_body(data, "QOWA")
    leaves = []
    lists = {}
    top = walk(data, start, end, leaves, lists, "QOWA")
    out.append("top=%s" % ",".join(top))
    for form, entries in lists.items():
        for n, ids in enumerate(entries):
            out.append("list.%s.%d=%s" % (form, n, ",".join(ids)))
    for parent, ckid, body, size in leaves:
        b = data[body:body + size]
        if ckid in ("SHDP", "SRAP") and parent == "QOWA":
            if size != 824:
                raise ValueError("%s has %d bytes" % (ckid, size))
            k = ckid.lower()
            out.append("%s.size=%d" % (k, struct.unpack_from("<q", b, 0)[0]))
            out.append("%s.samples=%d" % (k, struct.unpack_from("<i", b, 8)[0]))
            out.append("%s.bits=%d" % (k, struct.unpack_from("<i", b, 12)[0]))
            out.append("%s.bytes=%d" % (k, struct.unpack_from("<i", b, 16)[0]))
            out.append("%s.rate=%d" % (k, struct.unpack_from("<i", b, 24)[0]))
            out.append("%s.media=%d" % (k, struct.unpack_from("<I", b, 28)[0]))
            out.append("%s.bits2=%d" % (k, struct.unpack_from("<i", b, 32)[0]))
            out.append("%s.sample=%s" % (k, cstr(b[40:300])))
            out.append("%s.original=%s" % (k, cstr(b[300:560])))
            out.append("%s.source=%s" % (k, cstr(b[560:820])))
            zero = b[20:24] + b[36:40] + b[820:824] if ckid == "SHDP" else b[20:24] + b[36:824]
            out.append("%s.reservedZero=%d" % (k, int(not any(zero))))
        elif ckid == "HOVN":
            out.append("hovn=%s" % cstr(b))
        elif ckid == "data" and parent == "QOWA":
            out.append("data.size=%d" % size)
            out.append("data.bytes=%s" % b[:64].hex())
        elif ckid == "MVPH":
            out.append("mvph=%d,%d" % struct.unpack_from("<iI", b, 0))
        elif ckid == "DTIO":
            if size != 144:
                raise ValueError("DTIO has %d bytes" % size)
            v1, v2 = struct.unpack_from("<ii", b, 0)
            v3, z = struct.unpack_from("<ii", b, 136)
            out.append("dtio=%d,%d,%s,%d,%d" % (v1, v2, cstr(b[8:136]), v3, z))
        elif ckid in ("mcso", "mcao"):
            out.append("sum.%s=%s" % (ckid, b.hex()))
        elif ckid == "SVIP":
            out.append("svip.name=%s" % cstr(b[1292:1548]))


if __name__ == "__main__":
    sys.exit(riffchunks.run(check, show_partial=True))
