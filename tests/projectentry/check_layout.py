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
import struct
import sys


def walk(data, start, end, out, lists, parent):
    pos = start
    ids = []
    while pos + 8 <= end:
        ckid = data[pos:pos + 4].decode("latin-1")
        (size,) = struct.unpack("<I", data[pos + 4:pos + 8])
        body = pos + 8
        if body + size > end:
            raise ValueError("chunk %r at %d runs past its parent" % (ckid, pos))
        if ckid in ("RIFF", "LIST"):
            form = data[body:body + 4].decode("latin-1")
            ids.append(form)
            children = walk(data, body + 4, body + size, out, lists, form)
            lists.setdefault(form, []).append(children)
        else:
            ids.append(ckid)
            out.append((parent, ckid, body, size))
        pos = body + size
        if size & 1:
            if pos >= len(data) or data[pos] != 0:
                raise ValueError("chunk %r at %d lacks a zero pad byte" % (ckid, body - 8))
            pos += 1
    if pos != end:
        raise ValueError("chunk sizes do not fill their parent at %d (end %d)" % (pos, end))
    return ids


def cstr(b):
    return b.split(b"\0", 1)[0].decode("utf-8", "replace")


def main():
    data = open(sys.argv[1], "rb").read()
    chunks = []
    lists = {}
    try:
        if data[0:4] != b"RIFF" or data[8:12] != b"QOWA":
            raise ValueError("not a RIFF QOWA file")
        (riff_size,) = struct.unpack("<I", data[4:8])
        if 8 + riff_size + (riff_size & 1) != len(data):
            raise ValueError("RIFF size %d does not match the file length %d" % (riff_size, len(data)))
        top = walk(data, 12, 8 + riff_size, chunks, lists, "QOWA")
    except ValueError as e:
        print("error: %s" % e)
        return 1
    print("top=%s" % ",".join(top))
    for form, entries in lists.items():
        for n, ids in enumerate(entries):
            print("list.%s.%d=%s" % (form, n, ",".join(ids)))
    for parent, ckid, body, size in chunks:
        b = data[body:body + size]
        if ckid in ("SHDP", "SRAP") and parent == "QOWA":
            if size != 824:
                print("error: %s has %d bytes" % (ckid, size))
                return 1
            k = ckid.lower()
            print("%s.size=%d" % (k, struct.unpack_from("<q", b, 0)[0]))
            print("%s.samples=%d" % (k, struct.unpack_from("<i", b, 8)[0]))
            print("%s.bits=%d" % (k, struct.unpack_from("<i", b, 12)[0]))
            print("%s.bytes=%d" % (k, struct.unpack_from("<i", b, 16)[0]))
            print("%s.rate=%d" % (k, struct.unpack_from("<i", b, 24)[0]))
            print("%s.media=%d" % (k, struct.unpack_from("<I", b, 28)[0]))
            print("%s.bits2=%d" % (k, struct.unpack_from("<i", b, 32)[0]))
            print("%s.sample=%s" % (k, cstr(b[40:300])))
            print("%s.original=%s" % (k, cstr(b[300:560])))
            print("%s.source=%s" % (k, cstr(b[560:820])))
            zero = b[20:24] + b[36:40] + b[820:824] if ckid == "SHDP" else b[20:24] + b[36:824]
            print("%s.reservedZero=%d" % (k, int(not any(zero))))
        elif ckid == "HOVN":
            print("hovn=%s" % cstr(b))
        elif ckid == "data" and parent == "QOWA":
            print("data.size=%d" % size)
            print("data.bytes=%s" % b[:64].hex())
        elif ckid == "MVPH":
            print("mvph=%d,%d" % struct.unpack_from("<iI", b, 0))
        elif ckid == "DTIO":
            if size != 144:
                print("error: DTIO has %d bytes" % size)
                return 1
            v1, v2 = struct.unpack_from("<ii", b, 0)
            v3, z = struct.unpack_from("<ii", b, 136)
            print("dtio=%d,%d,%s,%d,%d" % (v1, v2, cstr(b[8:136]), v3, z))
        elif ckid in ("mcso", "mcao"):
            print("sum.%s=%s" % (ckid, b.hex()))
        elif ckid == "SVIP":
            print("svip.name=%s" % cstr(b[1292:1548]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
