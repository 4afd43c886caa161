#!/usr/bin/env python3
"""Draws the pictures of the movie effect settings: the TV size tab's
illustration of a picture whose edges a TV set cuts away (AntiCropping.bmp,
in the Bitmaps folder), the test picture the tab shows the margins on
(OrvexQuorbel.bmp, in the content's Default folder), and the picture the
movie's master effect object plays (Z14EA941-A4B1.bmp, in the Bitmaps
folder; never shown, it only carries the effects).
Usage: make_test_pictures.py BITMAPS_FOLDER DEFAULT_FOLDER"""

import sys
from pathlib import Path

from PIL import Image, ImageDraw

ILLUSTRATION_SIZE = (120, 90)
TEST_PICTURE_SIZE = (720, 576)
MASTER_PICTURE_SIZE = (64, 48)
# Colour bars of the test picture: white, yellow, cyan, green, magenta, red, blue, black.
BARS = [(235, 235, 235), (235, 235, 16), (16, 235, 235), (16, 235, 16),
        (235, 16, 235), (235, 16, 16), (16, 16, 235), (16, 16, 16)]
FRAME_STEP_PERCENT = 5


def illustration():
    """A TV set's screen: the whole picture, the part the set shows framed
    in white, the edges it cuts away dimmed."""
    width, height = ILLUSTRATION_SIZE
    picture = Image.new("RGB", ILLUSTRATION_SIZE, (40, 40, 48))
    draw = ImageDraw.Draw(picture)
    for x in range(width):
        shade = 80 + 120 * x // width
        draw.line([(x, 0), (x, height - 1)], fill=(shade // 2, shade, 255 - shade))
    inset_x, inset_y = width // 10, height // 10
    dim = Image.new("RGB", ILLUSTRATION_SIZE, (0, 0, 0))
    mask = Image.new("L", ILLUSTRATION_SIZE, 140)
    ImageDraw.Draw(mask).rectangle([inset_x, inset_y, width - 1 - inset_x, height - 1 - inset_y], fill=0)
    picture.paste(dim, (0, 0), mask)
    draw.rectangle([inset_x, inset_y, width - 1 - inset_x, height - 1 - inset_y], outline=(255, 255, 255))
    draw.rectangle([0, 0, width - 1, height - 1], outline=(200, 200, 200))
    return picture


def test_picture():
    """Colour bars inside frames at every five per cent of the width and
    height, so that margins of any size show where they cut; a cross marks
    the centre."""
    width, height = TEST_PICTURE_SIZE
    picture = Image.new("RGB", TEST_PICTURE_SIZE, (0, 0, 0))
    draw = ImageDraw.Draw(picture)
    bar = width // len(BARS)
    for i, colour in enumerate(BARS):
        draw.rectangle([i * bar, 0, (i + 1) * bar - 1, height - 1], fill=colour)
    for n, percent in enumerate(range(0, 50, FRAME_STEP_PERCENT)):
        dx, dy = width * percent // 100, height * percent // 100
        colour = (255, 255, 255) if n % 2 == 0 else (255, 128, 0)
        draw.rectangle([dx, dy, width - 1 - dx, height - 1 - dy], outline=colour, width=2)
    draw.line([(width // 2, height // 2 - 20), (width // 2, height // 2 + 20)], fill=(255, 255, 255), width=2)
    draw.line([(width // 2 - 20, height // 2), (width // 2 + 20, height // 2)], fill=(255, 255, 255), width=2)
    return picture


def main(bitmaps, default):
    Path(bitmaps).mkdir(parents=True, exist_ok=True)
    Path(default).mkdir(parents=True, exist_ok=True)
    # The same illustration in both designs: the dark one finds its own copy first.
    for name in ("AntiCropping.bmp", "AntiCropping_skin01.bmp"):
        illustration().save(Path(bitmaps) / name, "BMP")
    test_picture().save(Path(default) / "OrvexQuorbel.bmp", "BMP")
    Image.new("RGB", MASTER_PICTURE_SIZE, (0, 0, 0)).save(Path(bitmaps) / "Z14EA941-A4B1.bmp", "BMP")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
