#!/usr/bin/env python3
"""Draws the faces of the TV recorder window's caption buttons (minimise,
full screen, back to the window, help, close) in their four states into the
skin's vcr folder (by default the shipped one, beside the layouts that use
them). Usage: make_vcr_pictures.py [FOLDER]"""

import sys
from pathlib import Path

from PIL import Image, ImageDraw

SIZE = (22, 18)
# Face, frame and glyph of each state.
STATES = {
    "": ((44, 47, 54), (86, 90, 100), (214, 218, 226)),
    "_pressed": ((24, 26, 30), (120, 126, 138), (255, 255, 255)),
    "_hilite": ((62, 68, 80), (140, 150, 170), (255, 255, 255)),
    "_disabled": ((38, 40, 44), (60, 62, 68), (96, 98, 104)),
}


def glyph_minimize(draw, colour):
    draw.rectangle((6, 11, 15, 12), fill=colour)


def glyph_fullscreen(draw, colour):
    draw.rectangle((5, 4, 16, 13), outline=colour)
    draw.rectangle((6, 5, 15, 6), fill=colour)


def glyph_restore(draw, colour):
    draw.rectangle((8, 4, 16, 10), outline=colour)
    draw.rectangle((5, 7, 13, 13), outline=colour, fill=None)


def glyph_close(draw, colour):
    for d in range(0, 2):
        draw.line((6 + d, 4, 15 + d, 13), fill=colour)
        draw.line((15 + d, 4, 6 + d, 13), fill=colour)


def glyph_help(draw, colour):
    points = [(8, 6), (8, 5), (9, 4), (13, 4), (14, 5), (14, 7), (13, 8), (11, 9), (11, 11)]
    draw.line(points, fill=colour, width=2)
    draw.rectangle((10, 13, 11, 14), fill=colour)


GLYPHS = {
    "minimize": glyph_minimize,
    "fullscreen": glyph_fullscreen,
    "restore": glyph_restore,
    "close": glyph_close,
    "help": glyph_help,
}


def face(glyph, state):
    background, frame, colour = STATES[state]
    picture = Image.new("RGB", SIZE, background)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((0, 0, SIZE[0] - 1, SIZE[1] - 1), outline=frame)
    GLYPHS[glyph](draw, colour)
    return picture


def main(folder):
    out = Path(folder)
    out.mkdir(parents=True, exist_ok=True)
    for glyph in GLYPHS:
        for state in STATES:
            face(glyph, state).save(out / ("vcr_%s%s.bmp" % (glyph, state)), "BMP")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent / "zqgui.4.0" / "vcr")
