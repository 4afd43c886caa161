#!/usr/bin/env python3
"""Checks a 24-bit BMP file on its own: the header fields, the padded row
layout and given pixels. Usage: check_bmp.py file.bmp [x,y,rrggbb ...]
[--png out.png] (the PNG is a copy for looking at)."""
import struct
import sys
import zlib


def main():
    args = sys.argv[1:]
    png = None
    if "--png" in args:
        i = args.index("--png")
        png = args[i + 1]
        del args[i:i + 2]
    path, checks = args[0], args[1:]
    data = open(path, "rb").read()
    magic, size, _, _, offset = struct.unpack("<2sIHHI", data[:14])
    assert magic == b"BM", "not a BMP"
    assert size == len(data), f"file size field {size} != {len(data)}"
    hsize, w, h, planes, bpp, comp, image_size = struct.unpack("<IiiHHII", data[14:38])
    assert hsize == 40 and planes == 1 and bpp == 24 and comp == 0, (hsize, planes, bpp, comp)
    stride = (w * 3 + 3) // 4 * 4
    rows = abs(h)
    assert image_size in (0, stride * rows), (image_size, stride * rows)
    assert offset + stride * rows == len(data), "pixel data does not end the file"

    def pixel(x, y):
        row = (rows - 1 - y) if h > 0 else y
        o = offset + row * stride + x * 3
        b, g, r = data[o:o + 3]
        return r, g, b

    bad = 0
    for c in checks:
        x, y, rgb = c.split(",")
        want = tuple(int(rgb[i:i + 2], 16) for i in (0, 2, 4))
        got = pixel(int(x), int(y))
        if got != want:
            print(f"pixel {x},{y}: got {got} want {want}")
            bad += 1
    if png:
        raw = b"".join(b"\0" + bytes(v for x in range(w) for v in pixel(x, y)) for y in range(rows))
        chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
        with open(png, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, rows, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    print("ok" if bad == 0 else f"{bad} pixels differ")
    sys.exit(1 if bad else 0)


main()
