#!/usr/bin/env python3
"""Draws the pictures of the TV recorder's controls container and its
transport bars into the vcr folder of a skin folder: the container's shape
(BottomBarRegion.bmp, magenta where the window is cut away), the dark
button faces in their four states, the record button's red face, the
position slider's track and thumb, and the level meter's unlit and lit bars.
Usage: make_recorder_bar.py FOLDER (the folder that holds zqgui.4.0)"""

import sys
from pathlib import Path

from PIL import Image, ImageDraw

MAGENTA = (255, 0, 255)
# The container is never wider than this; the shape's right part is plain.
REGION_SIZE = (3840, 99)
CORNER = 10

# Button faces: (fill top, fill bottom, frame).
FACES = {
    "vcr_button.bmp": ((70, 76, 90), (40, 44, 54), (110, 118, 134)),
    "vcr_button_hilite.bmp": ((92, 100, 118), (54, 60, 74), (150, 160, 180)),
    "vcr_button_pressed.bmp": ((24, 96, 170), (14, 60, 120), (90, 160, 230)),
    "vcr_button_disabled.bmp": ((52, 54, 60), (44, 46, 52), (70, 72, 80)),
    "vcr_record.bmp": ((170, 40, 40), (110, 20, 20), (220, 110, 110)),
    "vcr_record_pressed.bmp": ((230, 40, 40), (170, 10, 10), (255, 160, 160)),
}
FACE_SIZE = (160, 24)


def gradient(draw, box, top, bottom):
    x0, y0, x1, y1 = box
    height = max(1, y1 - y0)
    for y in range(y0, y1):
        t = (y - y0) / height
        colour = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
        draw.line([(x0, y), (x1 - 1, y)], fill=colour)


def region():
    """The container's shape: the top corners rounded, the rest kept."""
    picture = Image.new("RGB", REGION_SIZE, (30, 33, 40))
    draw = ImageDraw.Draw(picture)
    for x in range(CORNER):
        for y in range(CORNER):
            dx, dy = CORNER - x - 0.5, CORNER - y - 0.5
            if dx * dx + dy * dy > CORNER * CORNER:
                picture.putpixel((x, y), MAGENTA)
    draw.line([(0, REGION_SIZE[1] - 1), (REGION_SIZE[0], REGION_SIZE[1] - 1)], fill=(30, 33, 40))
    return picture


def face(top, bottom, frame):
    picture = Image.new("RGB", FACE_SIZE, frame)
    draw = ImageDraw.Draw(picture)
    w, h = FACE_SIZE
    draw.rectangle([0, 0, w - 1, h - 1], outline=(16, 18, 22))
    draw.rectangle([1, 1, w - 2, h - 2], outline=frame)
    gradient(draw, (2, 2, w - 2, h - 2), top, bottom)
    return picture


def slider_track():
    picture = Image.new("RGB", (120, 16), (30, 33, 40))
    draw = ImageDraw.Draw(picture)
    draw.rectangle([0, 6, 119, 9], fill=(14, 16, 20), outline=(80, 86, 100))
    return picture


def slider_thumb():
    picture = Image.new("RGB", (10, 16), (30, 33, 40))
    draw = ImageDraw.Draw(picture)
    draw.rectangle([1, 0, 8, 15], fill=(230, 150, 40), outline=(120, 70, 10))
    return picture


def meter(lit):
    picture = Image.new("RGB", (400, 24), (14, 16, 20))
    draw = ImageDraw.Draw(picture)
    for x in range(0, 400, 8):
        if lit:
            colour = (60, 200, 80) if x < 280 else (230, 200, 40) if x < 350 else (230, 60, 40)
        else:
            colour = (34, 44, 38)
        draw.rectangle([x + 1, 3, x + 6, 20], fill=colour)
    return picture


def main(folder):
    vcr = Path(folder) / "zqgui.4.0" / "vcr"
    vcr.mkdir(parents=True, exist_ok=True)
    region().save(vcr / "BottomBarRegion.bmp", "BMP")
    for name, colours in FACES.items():
        face(*colours).save(vcr / name, "BMP")
    slider_track().save(vcr / "vcr_slider_track.bmp", "BMP")
    slider_thumb().save(vcr / "vcr_slider_thumb.bmp", "BMP")
    meter(False).save(vcr / "vcr_meter_off.bmp", "BMP")
    meter(True).save(vcr / "vcr_meter_on.bmp", "BMP")


if __name__ == "__main__":
    main(sys.argv[1])
