#!/usr/bin/env python3
"""Reads a side-car cache file (ZQC2) on its own and prints it, one line each:
  file <length> wasted <bytes>
  entry <offset> <key>
  object <offset> <id> <size> <data as hex>"""
import struct
import sys


def main():
    raw = open(sys.argv[1], "rb").read()
    size, version, wasted, first = struct.unpack_from("<IIii", raw, 0)
    assert size == 16 and version == 1, "bad header"
    print(f"file {len(raw)} wasted {wasted}")
    at, seen = first, set()
    while at != -1:
        assert at not in seen and 16 <= at and at + 268 <= len(raw), "bad entry chain"
        seen.add(at)
        nxt, obj = struct.unpack_from("<ii", raw, at)
        key = raw[at + 8:at + 268].split(b"\0")[0].decode("utf-8")
        print(f"entry {at} {key}")
        o = -1 if obj == -1 else at + 268 + obj
        while o != -1:
            assert o not in seen and 16 <= o and o + 12 <= len(raw), "bad object chain"
            seen.add(o)
            onext, oid, osize = struct.unpack_from("<iIi", raw, o)
            print(f"object {o} {oid} {osize} {raw[o + 12:o + 12 + osize].hex()}")
            o = -1 if onext == -1 else o + 12 + onext
        at = -1 if nxt == -1 else at + 268 + nxt


if __name__ == "__main__":
    main()
