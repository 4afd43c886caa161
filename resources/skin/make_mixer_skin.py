#!/usr/bin/python3
"""Draws the program's own mixer skin into a folder (the "mixer" skin below
the Bitmaps folder, which its mixer.ini dresses): the knob strips, the
strip background, fader thumb, buttons and meters, in the layouts the skin
reader takes (info and core headers, colour tables, 24-bit with a key
colour, a file without its file header), and two it refuses, for the tests.

Pixel values follow simple formulas so the tests can compute what a drawn
pixel must be."""
import struct
import sys
from pathlib import Path

MAGENTA = (255, 0, 255)


def row_size(bits, width):
    return ((bits * width + 31) // 32) * 4


def pixel_bytes(bits, width, height, pixel):
    """Bottom-up rows; pixel(x, y) with y counted from the top gives a
    colour index (bits <= 8) or an (r, g, b) tuple."""
    out = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        if bits == 24:
            for x in range(width):
                r, g, b = pixel(x, y)
                row += bytes((b, g, r))
        elif bits == 32:
            for x in range(width):
                r, g, b = pixel(x, y)
                row += bytes((b, g, r, 0))
        elif bits == 16:
            for x in range(width):
                row += struct.pack("<H", 0)
        elif bits == 8:
            row += bytes(pixel(x, y) for x in range(width))
        elif bits == 4:
            for x in range(0, width, 2):
                high = pixel(x, y)
                low = pixel(x + 1, y) if x + 1 < width else 0
                row.append((high << 4) | low)
        row += bytes(row_size(bits, width) - len(row))
        out += row
    return bytes(out)


def write_bmp(path, width, height, bits, pixel, palette=(), core=False, file_header=True, compression=0,
              bits_data=None):
    if core:
        header = struct.pack("<IHHHH", 12, width, height, 1, bits)
        table = b"".join(bytes((b, g, r)) for r, g, b in palette)
    else:
        data_size = len(bits_data) if bits_data is not None else row_size(bits, width) * height
        header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, data_size if compression else 0,
                             2835, 2835, len(palette), 0)
        table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    data = bits_data if bits_data is not None else pixel_bytes(bits, width, height, pixel)
    body = header + table + data
    prefix = b""
    if file_header:
        prefix = struct.pack("<2sIHHI", b"BM", 14 + len(body), 0, 0, 14 + len(header) + len(table))
    Path(path).write_bytes(prefix + body)


def gradient(x, y):
    return (x * 6 % 256, y * 8 % 256, 100)


def knob_frame(x, y):
    """Four 16 x 16 frames side by side, frame f lit in red 60 f + 40; the
    corners are the key colour."""
    frame, fx = divmod(x, 16)
    if (fx < 2 or fx > 13) and (y < 2 or y > 13):
        return MAGENTA
    return (60 * frame + 40, 20, 200)


def thumb(x, y):
    """A 20 x 39 fader thumb with a key-colour border column on each side."""
    if x in (0, 19):
        return MAGENTA
    return (30, 200, 30) if y != 19 else (255, 255, 255)


BUTTON_PALETTE = [(0, 0, 0), (200, 40, 40), (40, 200, 40), (255, 0, 255)]


def button(x, y):
    """Two 16 x 16 states side by side: off red, on green, magenta corners."""
    if (x % 16) < 1 and y < 1:
        return 3
    return 1 if x < 16 else 2


def rle8_data():
    # Two rows of four pixels in runs, then end of bitmap.
    return bytes((4, 1, 0, 0, 4, 2, 0, 0, 0, 1))


def main(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    write_bmp(folder / "strip_bg.bmp", 40, 30, 24, gradient)
    # The strips' and the master's backgrounds, one strip and the master wide.
    write_bmp(folder / "ms_track.bmp", 66, 300, 24, lambda x, y: (40, 40 + y // 4, 60))
    write_bmp(folder / "ms_master.bmp", 107, 320, 24, lambda x, y: (60, 40, 40 + y // 4))
    for knob in ("pan", "equ", "dyn", "del", "aux", "eqd"):
        write_bmp(folder / f"knob_{knob}.bmp", 64, 16, 24, knob_frame)
    write_bmp(folder / "Fader_Thumb.bmp", 20, 39, 24, thumb)
    write_bmp(folder / "button.bmp", 32, 16, 8, button, palette=BUTTON_PALETTE)
    write_bmp(folder / "led4.bmp", 5, 3, 4, lambda x, y: (x + y) % 4, palette=BUTTON_PALETTE)
    # A core header's table holds every colour of its bit count.
    write_bmp(folder / "core.bmp", 4, 2, 8, lambda x, y: x % 4, palette=BUTTON_PALETTE + [(9, 9, 9)] * 252,
              core=True)
    write_bmp(folder / "noheader.bmp", 3, 2, 24, gradient, file_header=False)
    write_bmp(folder / "rle8.bmp", 4, 2, 8, None, palette=BUTTON_PALETTE, compression=1, bits_data=rle8_data())
    write_bmp(folder / "meter_off.bmp", 8, 100, 24, lambda x, y: (0, 0, 80))
    write_bmp(folder / "meter_on.bmp", 8, 100, 24, lambda x, y: (0, 220, 0))
    # A section whose row y is red 4 y: which source rows land where shows.
    write_bmp(folder / "rows.bmp", 4, 60, 24, lambda x, y: (4 * y, 0, 0))
    write_bmp(folder / "rgb16.bmp", 4, 2, 16, None)
    write_bmp(folder / "rgb32.bmp", 4, 2, 32, gradient)


if __name__ == "__main__":
    main(sys.argv[1])
