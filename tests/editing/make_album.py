#!/usr/bin/env python3
"""Writes an album file (RIFF form MAKE) from a JSON description.

usage: make_album.py OUT JSON
JSON: {"album": "C:\\\\rec\\\\a.alb",
       "files": [{"name": "a.png", "path": "C:\\\\rec\\\\a.png", "type": 5, "ms": 0}, ...],
       "slides": [{"seconds": 3, "transition": 0, "samples": 0}, ...]}
"""
import json
import struct
import sys


def chunk(ckid, data):
    pad = b"\0" if len(data) % 2 else b""
    return ckid + struct.pack("<I", len(data)) + data + pad


def text(value, size=260):
    raw = value.encode("utf-8")
    return raw[:size].ljust(size, b"\0")


def file_info(name, path, ftype=0, ms=0, resolved=""):
    rec = bytearray(1295)
    rec[0:260] = text(name)
    rec[260:520] = text(path)
    struct.pack_into("<i", rec, 580, ftype)
    struct.pack_into("<i", rec, 844, ms)
    rec[1007:1267] = text(resolved)
    return bytes(rec)


def slide(seconds=0, transition=0, samples=0):
    rec = bytearray(32)
    struct.pack_into("<iiq", rec, 8, seconds, transition, 0)
    struct.pack_into("<q", rec, 24, samples)
    return bytes(rec)


def main():
    out, desc = sys.argv[1], json.loads(sys.argv[2])
    files = b"".join(chunk(b"FMFI", file_info(f["name"], f.get("path", ""), f.get("type", 0), f.get("ms", 0),
                                              f.get("resolved", "")))
                     for f in desc.get("files", []))
    files += chunk(b"ZQFM", file_info("album", desc.get("album", "")))
    slides = b"".join(chunk(b"SLID", slide(s.get("seconds", 0), s.get("transition", 0), s.get("samples", 0)))
                      for s in desc.get("slides", []))
    body = (b"MAKE" + chunk(b"LIST", b"ZQFI" + files) + chunk(b"JUNK", b"skip") +
            chunk(b"LIST", b"ZQPE" + chunk(b"LIST", b"PLES" + slides)))
    with open(out, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


if __name__ == "__main__":
    main()
