"""Writes a PNG strip of square pictures, each filled with its own colour:
strip_png.py PATH SIZE COUNT."""
import struct
import sys
import zlib

path, size, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
width, height = size * count, size


def colour(index):
    return bytes(((index * 25) % 256, 200, 255 - (index * 20) % 256))


rows = b"".join(b"\x00" + b"".join(colour(x // size) for x in range(width)) for _ in range(height))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


with open(path, "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n")
    out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
    out.write(chunk(b"IDAT", zlib.compress(rows)))
    out.write(chunk(b"IEND", b""))
