#!/usr/bin/env python3
"""Draws the explorer's two icon strips: 50 icons of 16 x 16
(ImagesExplorer.bmp) and of 48 x 36 (ImagesExplorerLarge.bmp), on magenta,
the image lists' transparent colour. Usage: make_explorer_icons.py FOLDER

With "module OUT.cpp" it writes instead the source of the recorder's
remote-control resource module: its bitmaps 7102 (icons of 152 x 114) and
7103 (70 x 70) as BMP bytes, lent through the entry TevResourceBitmap."""

import io
import sys
from pathlib import Path

from PIL import Image, ImageDraw

MAGENTA = (255, 0, 255)
COUNT = 50

# The icon of each index: a shape and its colour.
FOLDER, PAGE, DRIVE, DISC, NETWORK, COMPUTER = "folder", "page", "drive", "disc", "network", "computer"
ICONS = {
    1: (DISC, (200, 200, 210)),
    2: (DRIVE, (90, 140, 220)),
    3: (DRIVE, (150, 150, 150)),
    4: (DRIVE, (90, 190, 120)),
    5: (NETWORK, (150, 150, 150)),
    7: (FOLDER, (240, 200, 80)),
    9: (PAGE, (60, 120, 220)),
    10: (PAGE, (120, 120, 120)),
    12: (COMPUTER, (70, 110, 170)),
    19: (PAGE, (70, 70, 70)),
    26: (PAGE, None),
    29: (PAGE, (40, 160, 70)),
    30: (PAGE, (40, 90, 200)),
    31: (PAGE, (230, 140, 30)),
    32: (PAGE, (110, 110, 200)),
    33: (PAGE, (20, 140, 140)),
    34: (PAGE, (140, 60, 170)),
    35: (PAGE, (200, 50, 50)),
    36: (PAGE, (200, 170, 20)),
    37: (PAGE, (60, 180, 60)),
    38: (PAGE, (200, 90, 160)),
    40: (PAGE, (90, 200, 220)),
    41: (PAGE, (160, 90, 40)),
    42: (PAGE, (100, 100, 60)),
    43: (PAGE, (180, 120, 200)),
    44: (DISC, (230, 200, 120)),
    45: (PAGE, (220, 100, 60)),
    46: (PAGE, (240, 60, 120)),
    47: (PAGE, (120, 60, 120)),
    48: (PAGE, (190, 190, 190)),
    49: (PAGE, (60, 130, 110)),
}


def draw_icon(draw, box, shape, colour):
    """One icon inside box (left, top, right, bottom), drawn to its size."""
    left, top, right, bottom = box
    w, h = right - left, bottom - top
    s = min(w, h)
    x0, y0 = left + (w - s) // 2, top + (h - s) // 2
    x1, y1 = x0 + s - 1, y0 + s - 1
    edge = (90, 90, 90)
    if shape == FOLDER:
        tab = max(2, s // 3)
        draw.rectangle([x0, y0 + s // 6, x0 + tab, y0 + s // 4], fill=colour, outline=edge)
        draw.rectangle([x0, y0 + s // 4, x1, y1 - s // 8], fill=colour, outline=edge)
    elif shape in (DRIVE, NETWORK):
        draw.rectangle([x0, y0 + s // 3, x1, y1 - s // 5], fill=colour, outline=edge)
        draw.rectangle([x1 - s // 4, y1 - s // 3, x1 - s // 8, y1 - s // 4], fill=(60, 220, 60))
        if shape == NETWORK:
            draw.line([x0 + s // 2, y1 - s // 5, x0 + s // 2, y1], fill=edge)
            draw.line([x0, y1, x1, y1], fill=edge)
    elif shape == DISC:
        draw.ellipse([x0, y0, x1, y1], fill=colour, outline=edge)
        draw.ellipse([x0 + s * 2 // 5, y0 + s * 2 // 5, x1 - s * 2 // 5, y1 - s * 2 // 5], fill=MAGENTA, outline=edge)
    elif shape == COMPUTER:
        draw.rectangle([x0, y0 + s // 8, x1, y1 - s // 4], fill=(220, 230, 240), outline=colour)
        draw.rectangle([x0 + s // 3, y1 - s // 5, x1 - s // 3, y1], fill=colour)
    else:
        fold = max(2, s // 4)
        page_left, page_right = x0 + s // 8, x1 - s // 8
        draw.polygon([(page_left, y0), (page_right - fold, y0), (page_right, y0 + fold), (page_right, y1),
                      (page_left, y1)], fill=(255, 255, 255), outline=edge)
        draw.line([page_right - fold, y0, page_right - fold, y0 + fold, page_right, y0 + fold], fill=edge)
        if colour:
            draw.rectangle([page_left + 2, y0 + s // 2, page_right - 2, y1 - 2], fill=colour)


def strip(width, height):
    picture = Image.new("RGB", (width * COUNT, height), MAGENTA)
    draw = ImageDraw.Draw(picture)
    for index in range(COUNT):
        shape, colour = ICONS.get(index, (PAGE, None))
        draw_icon(draw, (index * width, 0, (index + 1) * width, height), shape, colour)
    return picture


# The recorder explorer's strips in the remote-control resource module.
MODULE_BITMAPS = {7102: (152, 114), 7103: (70, 70)}


def bmp_bytes(picture):
    out = io.BytesIO()
    picture.save(out, "BMP")
    return out.getvalue()


def module_source(path):
    """Octal escapes of three digits each, so no escape runs into the next."""
    lines = ["// Written by make_explorer_icons.py: the remote-control resource module.",
             "#include <cstddef>", ""]
    for ident, (width, height) in MODULE_BITMAPS.items():
        data = bmp_bytes(strip(width, height))
        lines.append(f"static const unsigned char kBitmap{ident}[] =")
        for start in range(0, len(data), 64):
            lines.append('    "' + "".join(f"\\{b:03o}" for b in data[start:start + 64]) + '"')
        lines.append(";")
    lines += ["", 'extern "C" __attribute__((visibility("default"))) const unsigned char* '
              "TevResourceBitmap(unsigned id, size_t* size)", "{", "    switch (id) {"]
    for ident in MODULE_BITMAPS:
        lines += [f"    case {ident}:", f"        *size = sizeof kBitmap{ident} - 1;", f"        return kBitmap{ident};"]
    lines += ["    default:", "        return nullptr;", "    }", "}", ""]
    Path(path).write_text("\n".join(lines))


def main(folder):
    out = Path(folder) / "zqgui.4.0" / "explorer"
    out.mkdir(parents=True, exist_ok=True)
    strip(16, 16).save(out / "ImagesExplorer.bmp", "BMP")
    strip(48, 36).save(out / "ImagesExplorerLarge.bmp", "BMP")


if __name__ == "__main__":
    if sys.argv[1] == "module":
        module_source(sys.argv[2])
    else:
        main(sys.argv[1])
