#!/usr/bin/env python3
"""Draws the timer window's state pictures (normal and pressed) into the
skin's vcr folder: the programme line, the scheduled recording and the
recording that clashes with another, at the places
vcr/CEPGDlgTemplates.ini cuts them from.
Usage: make_programme_guide_pictures.py [FOLDER]"""

from PIL import Image, ImageDraw

from vcr_state_pictures import save_sheets

SIZE = (340, 180)
BACKGROUND = (255, 255, 255)

# Faces per state: programme, recording, clashing recording; then the edge.
FACES = {
    "epg_timer_items.png": ((246, 248, 252), (236, 240, 246), (232, 170, 164), (176, 186, 204)),
    "epg_timer_items_pressed.png": ((0, 120, 215), (0, 120, 215), (196, 64, 56), (0, 70, 140)),
}
# The recording's left column (date and times) sits on a band of its own.
COLUMN_WIDTH = 104


def box(draw, rect, face, edge):
    x0, y0, x1, y1 = rect
    draw.rectangle((x0, y0, x1 - 1, y1 - 1), fill=edge)
    draw.rectangle((x0 + 2, y0 + 2, x1 - 3, y1 - 3), fill=face)


def darker(colour, by=18):
    return tuple(max(0, c - by) for c in colour)


def sheet(faces):
    picture = Image.new("RGB", SIZE, BACKGROUND)
    draw = ImageDraw.Draw(picture)
    programme, recording, clash, edge = faces
    box(draw, (0, 0, 340, 60), programme, edge)
    for top, face in ((60, recording), (120, clash)):
        box(draw, (0, top, 340, top + 60), face, edge)
        draw.rectangle((2, top + 2, COLUMN_WIDTH, top + 57), fill=darker(face))
    return picture


if __name__ == "__main__":
    save_sheets(FACES, sheet)
