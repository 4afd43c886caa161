#!/usr/bin/env python3
"""Writes the plain pictures of the main window's skin into a skin folder
(the program's Bitmaps folder): one flat colour each, at the sizes the
surface.ini keys beside them expect. Usage: make_skin.py FOLDER"""

import sys
from pathlib import Path

from PIL import Image

import make_mixer_skin

# name below the skin folder: (width, height, colour)
PICTURES = {
    "background.bmp": (64, 64, (40, 44, 52)),
    "VideoRecorder.bmp": (640, 480, (24, 24, 28)),
    "MainFrameBkg.bmp": (1024, 128, (52, 56, 66)),
    "MainFrameBkgU.bmp": (1024, 128, (60, 64, 76)),
    "MainFrameBkgS.bmp": (1024, 128, (36, 40, 48)),
    "MainFrameBkgH.bmp": (1024, 128, (72, 78, 92)),
    "StoryboardBkg.bmp": (256, 128, (44, 48, 58)),
    "FL_SELECTED_VFX_UP.bmp": (12, 12, (250, 200, 40)),
    "FL_UNSELECTED_VFX_UP.bmp": (12, 12, (140, 140, 140)),
    "FL_SELECTED_VFX_DOWN.bmp": (12, 12, (220, 170, 20)),
    "FL_UNSELECTED_VFX_DOWN.bmp": (12, 12, (110, 110, 110)),
    "DragObject.bmp": (64, 48, (90, 130, 200)),
    "default/ar_transition_default.bmp": (24, 24, (200, 120, 40)),
    "default/ar_transition_small.bmp": (12, 12, (200, 120, 40)),
    "default/sb_slide.bmp": (120, 100, (70, 74, 86)),
    "default/sb_slide_selected.bmp": (120, 100, (90, 120, 180)),
    "default/sb_slide_mouse.bmp": (120, 100, (84, 88, 102)),
    "default/sb_slide_selected_mouse.bmp": (120, 100, (104, 134, 194)),
    "default/sb_slide_dragdrop.bmp": (120, 100, (120, 120, 130)),
    "default/sb_transition_default.bmp": (24, 100, (200, 120, 40)),
}


def velocity_map():
    """The velocity colours from blue to red, 128 pixels in one row."""
    picture = Image.new("RGB", (128, 1))
    picture.putdata([((2 * i) % 256, 0, 255 - i) for i in range(128)])
    return picture


def main(folder):
    root = Path(folder)
    for name, (width, height, colour) in PICTURES.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        Image.new("RGB", (width, height), colour).save(path, "BMP")
    velocity_map().save(root / "velo_vip_map.bmp", "BMP")
    make_mixer_skin.main(root / "mixer")


if __name__ == "__main__":
    main(sys.argv[1])
