#!/usr/bin/env python3
"""Draws the pictures of the album download dialog on magenta, its image
lists' transparent colour: the left list's expand and collapse buttons
(two of 16 x 16), the right list's check icons (ticked, not ticked, third
state; 12 x 12), its media-type icons (the explorer's strip of 48 x 36) and
the picture that pulses while the service answers.
Usage: make_album_sync_pictures.py FOLDER"""

import sys
from pathlib import Path

from PIL import Image, ImageDraw

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))

import make_explorer_icons  # noqa: E402

MAGENTA = (255, 0, 255)
FRAME = (90, 100, 120)
WHITE = (255, 255, 255)
TICK = (40, 150, 60)


def tree_buttons():
    """A boxed plus (collapsed), then a boxed minus (expanded)."""
    picture = Image.new("RGB", (32, 16), MAGENTA)
    draw = ImageDraw.Draw(picture)
    for index, plus in enumerate((True, False)):
        x = index * 16
        draw.rectangle((x + 3, 3, x + 12, 12), fill=WHITE, outline=FRAME)
        draw.line((x + 5, 7, x + 10, 7), fill=FRAME, width=2)
        if plus:
            draw.line((x + 7, 5, x + 7, 10), fill=FRAME, width=2)
    return picture


def check_icons():
    """A ticked box, an empty box and a box of the third state."""
    picture = Image.new("RGB", (36, 12), MAGENTA)
    draw = ImageDraw.Draw(picture)
    for index in range(3):
        x = index * 12
        draw.rectangle((x, 0, x + 11, 11), fill=WHITE, outline=FRAME)
        if index == 0:
            draw.line((x + 2, 6, x + 4, 9, x + 9, 2), fill=TICK, width=2)
        elif index == 2:
            draw.rectangle((x + 3, 3, x + 8, 8), fill=(150, 150, 150))
    return picture


def wait_picture():
    """A server beside a globe, in the window text's colours."""
    picture = Image.new("RGB", (96, 64), MAGENTA)
    draw = ImageDraw.Draw(picture)
    draw.rectangle((8, 6, 38, 58), fill=(70, 80, 100), outline=(30, 35, 45))
    for y in (14, 26, 38):
        draw.rectangle((13, y, 33, y + 6), fill=(120, 130, 150))
        draw.ellipse((29, y + 2, 31, y + 4), fill=(80, 220, 90))
    draw.ellipse((50, 14, 88, 52), fill=(60, 120, 200), outline=(30, 60, 110))
    draw.arc((58, 14, 80, 52), 0, 360, fill=(200, 225, 250))
    draw.line((50, 33, 88, 33), fill=(200, 225, 250))
    draw.line((69, 14, 69, 52), fill=(200, 225, 250))
    return picture


def main(folder):
    root = Path(folder)
    out = root / "zqgui.4.0" / "kebz"
    out.mkdir(parents=True, exist_ok=True)
    tree_buttons().save(out / "TreeButtons.bmp", "BMP")
    check_icons().save(out / "CheckIcons.bmp", "BMP")
    make_explorer_icons.strip(48, 36).save(out / "MediaTypes.bmp", "BMP")
    wait_picture().save(root / "wait_for_server.bmp", "BMP")


if __name__ == "__main__":
    main(sys.argv[1])
