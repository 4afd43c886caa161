#!/usr/bin/env python3
"""Draws the programme grid's state pictures (normal, pressed, highlighted)
into the skin's vcr folder: programme boxes, the tip box, channel entries,
the time band, the header cell and the grid's frame with its scroll bars,
at the places vcr/CEPGOverViewProgrammTemplates.ini cuts them from.
Usage: make_programme_grid_pictures.py [FOLDER]"""

from PIL import Image, ImageDraw

from vcr_state_pictures import save_sheets

SIZE = (420, 400)
BACKGROUND = (20, 24, 34)

# Faces per state: programme, tip, channel.
FACES = {
    "epg_grid.png": ((44, 56, 84), (40, 84, 62), (36, 44, 64)),
    "epg_grid_pressed.png": ((236, 160, 48), (236, 160, 48), (0, 120, 215)),
    "epg_grid_hilite.png": ((70, 120, 200), (70, 150, 110), (60, 90, 140)),
}
EDGE = (110, 124, 150)


def box(draw, rect, face):
    x0, y0, x1, y1 = rect
    draw.rectangle((x0, y0, x1 - 1, y1 - 1), fill=EDGE)
    draw.rectangle((x0 + 2, y0 + 2, x1 - 3, y1 - 3), fill=face)


def sheet(faces):
    picture = Image.new("RGB", SIZE, BACKGROUND)
    draw = ImageDraw.Draw(picture)
    programme, tip, channel = faces
    box(draw, (0, 0, 200, 60), programme)
    box(draw, (200, 0, 400, 60), tip)
    box(draw, (0, 60, 200, 120), channel)
    # The time band: a light strip with a dark foot line.
    draw.rectangle((0, 120, 199, 149), fill=(58, 66, 88))
    draw.rectangle((0, 147, 199, 149), fill=(140, 150, 170))
    # The header cell: a darker face with a separator at its right edge.
    draw.rectangle((0, 150, 209, 209), fill=(30, 36, 52))
    draw.rectangle((208, 150, 209, 209), fill=(90, 100, 120))
    # The grid's frame: border, header, items, the two bars and their arrows.
    draw.rectangle((0, 210, 299, 399), fill=(60, 68, 90))
    draw.rectangle((4, 214, 279, 379), fill=BACKGROUND)
    draw.rectangle((280, 214, 295, 379), fill=(40, 46, 62))
    draw.rectangle((4, 380, 279, 395), fill=(40, 46, 62))
    for arrow in ((280, 214, 295, 229), (280, 364, 295, 379), (4, 380, 19, 395), (264, 380, 279, 395)):
        draw.rectangle(arrow, fill=(90, 100, 124))
    return picture


if __name__ == "__main__":
    save_sheets(FACES, sheet)
