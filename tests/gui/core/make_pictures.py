#!/usr/bin/env python3
"""Writes picture fixtures into a folder, each with a sidecar of what it holds.

For every picture NAME.ext the file NAME.rgb holds the expected pixels,
top row first, as R, G, B bytes (NAME.rgba: R, G, B, A for pictures with
alpha). BMPs cover 1, 4, 8, 16 (5-5-5 and bit fields), 24 and 32 bits,
bottom-up and top-down, and the old 12-byte core header; a PNG carries
alpha; a JPEG is made with cjpeg from a PPM.
"""
import os
import struct
import subprocess
import sys
import zlib

W, H = 7, 5  # odd sizes so every row needs padding


def colour(x, y):
    return ((x * 37 + 11) % 256, (y * 53 + 7) % 256, ((x + y) * 29 + 3) % 256)


def row_pad(n):
    return b"\0" * ((4 - n % 4) % 4)


def write_bmp(path, bits, rows, palette=b"", header_size=40, top_down=False, compression=0, masks=b"",
              core_palette=False):
    pixel_data = b"".join(rows if top_down else list(reversed(rows)))
    if header_size == 12:
        info = struct.pack("<IHHHH", 12, W, H, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", 40, W, -H if top_down else H, 1, bits, compression,
                           len(pixel_data), 2835, 2835, 0, 0)
    offset = 14 + len(info) + len(masks) + len(palette)
    size = offset + len(pixel_data)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", size, 0, 0, offset))
        f.write(info + masks + palette + pixel_data)


def sidecar(path, pixels, alpha=False):
    with open(path, "wb") as f:
        for y in range(H):
            for x in range(W):
                f.write(bytes(pixels(x, y)))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    p = lambda name: os.path.join(folder, name)

    # 24 and 32 bit, bottom-up; 24-bit top-down
    rows24 = [b"".join(bytes(reversed(colour(x, y))) for x in range(W)) + row_pad(W * 3) for y in range(H)]
    write_bmp(p("rgb24.bmp"), 24, rows24)
    write_bmp(p("rgb24_topdown.bmp"), 24, rows24, top_down=True)
    sidecar(p("rgb24.rgb"), colour)
    sidecar(p("rgb24_topdown.rgb"), colour)
    rows32 = [b"".join(bytes(reversed(colour(x, y))) + b"\xff" for x in range(W)) for y in range(H)]
    write_bmp(p("rgb32.bmp"), 32, rows32)
    sidecar(p("rgb32.rgb"), colour)

    # palettes: distinct colours per index
    def pal_colour(i):
        return ((i * 71) % 256, (i * 113 + 40) % 256, (i * 17 + 200) % 256)

    for bits, n in ((1, 2), (4, 16), (8, 256)):
        index = lambda x, y: (x * 3 + y * 5) % n
        palette = b"".join(bytes(reversed(pal_colour(i))) + b"\0" for i in range(n))
        rows = []
        for y in range(H):
            acc, nbits, out = 0, 0, bytearray()
            for x in range(W):
                acc = (acc << bits) | index(x, y)
                nbits += bits
                if nbits == 8:
                    out.append(acc)
                    acc, nbits = 0, 0
            if nbits:
                out.append(acc << (8 - nbits))
            rows.append(bytes(out) + row_pad(len(out)))
        write_bmp(p("pal%d.bmp" % bits), bits, rows, palette=palette)
        if bits == 1:
            # one-bit pictures expand to black and white, whatever the table says
            sidecar(p("pal1.rgb"), lambda x, y: (255, 255, 255) if index(x, y) else (0, 0, 0))
        else:
            sidecar(p("pal%d.rgb" % bits), lambda x, y: pal_colour(index(x, y)))
        if bits == 8:
            core_pal = b"".join(bytes(reversed(pal_colour(i))) for i in range(n))
            write_bmp(p("core8.bmp"), 8, rows, palette=core_pal, header_size=12)
            sidecar(p("core8.rgb"), lambda x, y: pal_colour(index(x, y)))

    # 16 bit 5-5-5 and 5-6-5 bit fields
    def c555(x, y):
        r, g, b = colour(x, y)
        return (r >> 3, g >> 3, b >> 3)
    rows = [b"".join(struct.pack("<H", (c555(x, y)[0] << 10) | (c555(x, y)[1] << 5) | c555(x, y)[2])
                     for x in range(W)) + row_pad(W * 2) for y in range(H)]
    write_bmp(p("rgb555.bmp"), 16, rows)
    sidecar(p("rgb555.rgb"), lambda x, y: tuple(v << 3 for v in c555(x, y)))

    def c565(x, y):
        r, g, b = colour(x, y)
        return (r >> 3, g >> 2, b >> 3)
    rows = [b"".join(struct.pack("<H", (c565(x, y)[0] << 11) | (c565(x, y)[1] << 5) | c565(x, y)[2])
                     for x in range(W)) + row_pad(W * 2) for y in range(H)]
    write_bmp(p("rgb565.bmp"), 16, rows, compression=3, masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F))
    sidecar(p("rgb565.rgb"), lambda x, y: (c565(x, y)[0] << 3, c565(x, y)[1] << 2, c565(x, y)[2] << 3))

    # a PNG with alpha: alpha falls from left to right
    alpha = lambda x, y: 255 - x * 40
    raw = b"".join(b"\0" + b"".join(bytes(colour(x, y)) + bytes([alpha(x, y)]) for x in range(W)) for y in range(H))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    with open(p("alpha.png"), "wb") as f:
        f.write(png)
    sidecar(p("alpha.rgba"), lambda x, y: colour(x, y) + (alpha(x, y),))

    # a JPEG of flat colour blocks (so lossy coding keeps the colours close)
    jw, jh = 641, 48
    block = lambda x, y: ((200, 30, 30) if x < 320 else (30, 30, 200)) if y < 24 else (30, 200, 30)
    with open(p("blocks.ppm"), "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (jw, jh))
        f.write(b"".join(bytes(block(x, y)) for y in range(jh) for x in range(jw)))
    subprocess.run(["cjpeg", "-quality", "95", "-outfile", p("blocks.jpg"), p("blocks.ppm")], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
