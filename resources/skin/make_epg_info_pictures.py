#!/usr/bin/env python3
"""Draws the programme detail dialog's pictures: the feature icons
(Bitmaps/EPGInfoIcons.bmp, twelve 40 x 28 icons on magenta, which the
dialog keys out) and its four rating pictures (vcr/epg_info_ratings.bmp,
one to four stars, at the places vcr/CEPGExtendedInfoDlgTemplates.ini cuts
them from), into the skin folder. Usage: make_epg_info_pictures.py [FOLDER]"""

import sys
from pathlib import Path

from PIL import Image, ImageDraw

KEY = (255, 0, 255)
ICON = (40, 28)
ICONS = 12
RATING = (64, 16)
STAR = (232, 176, 32)
INK = (40, 48, 64)


def frame(draw, x, colour):
    draw.rounded_rectangle((x + 2, 3, x + 37, 24), radius=4, fill=colour, outline=INK)


def wide_screen(draw, x):
    frame(draw, x, (70, 130, 200))
    draw.rectangle((x + 6, 9, x + 33, 18), fill=(230, 236, 244))


def live(draw, x):
    frame(draw, x, (200, 40, 40))
    draw.ellipse((x + 14, 8, x + 25, 19), fill=(255, 255, 255))


def black_and_white(draw, x):
    frame(draw, x, (20, 20, 20))
    draw.rectangle((x + 20, 5, x + 35, 22), fill=(240, 240, 240))


def guide_mark(draw, x):
    frame(draw, x, (40, 150, 80))
    draw.line((x + 10, 14, x + 17, 20, x + 30, 7), fill=(255, 255, 255), width=3)


def plain(draw, x, n):
    frame(draw, x, (120 + 8 * n, 120, 140))


def star(draw, cx, cy, r):
    import math

    points = []
    for i in range(10):
        radius = r if i % 2 == 0 else r * 0.45
        angle = math.pi / 2 + i * math.pi / 5
        points.append((cx + radius * math.cos(angle), cy - radius * math.sin(angle)))
    draw.polygon(points, fill=STAR, outline=INK)


def icons():
    picture = Image.new("RGB", (ICON[0] * ICONS, ICON[1]), KEY)
    draw = ImageDraw.Draw(picture)
    drawn = {1: wide_screen, 5: live, 9: black_and_white, 7: guide_mark}
    for n in range(ICONS):
        x = n * ICON[0]
        if n in drawn:
            drawn[n](draw, x)
        else:
            plain(draw, x, n)
    return picture


def ratings():
    picture = Image.new("RGB", (RATING[0], RATING[1] * 4), KEY)
    draw = ImageDraw.Draw(picture)
    for row in range(4):
        for n in range(row + 1):
            star(draw, 8 + 16 * n, row * RATING[1] + 8, 7)
    return picture


def main(folder):
    root = Path(folder)
    root.mkdir(parents=True, exist_ok=True)
    icons().save(root / "EPGInfoIcons.bmp", "BMP")
    vcr = root / "zqgui.4.0" / "vcr"
    vcr.mkdir(parents=True, exist_ok=True)
    ratings().save(vcr / "epg_info_ratings.bmp", "BMP")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent)
