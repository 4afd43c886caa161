#!/usr/bin/env python3
"""Draws the TV recorder channel list's line pictures (normal and selected)
into the skin's vcr folder: an expanded group line, a collapsed group line
and a channel line, one below the other, at the places
vcr/CVCRChannelListTemplates.ini cuts them from.
Usage: make_channel_list_pictures.py [FOLDER]"""

from PIL import Image, ImageDraw

from vcr_state_pictures import save_sheets

WIDTH = 260
# Each line's top and height on the sheet.
LINES = ((0, 32), (32, 32), (64, 48))
EDGE = (110, 124, 150)
# Faces of the expanded, collapsed and channel lines per state.
FACES = {
    "channel_list_items.png": ((44, 62, 98), (62, 50, 90), (36, 44, 64)),
    "channel_list_items_pressed.png": ((0, 110, 200), (120, 60, 180), (0, 120, 215)),
}


def sheet(faces):
    picture = Image.new("RGB", (WIDTH, sum(height for _, height in LINES)), EDGE)
    draw = ImageDraw.Draw(picture)
    for (top, height), face in zip(LINES, faces):
        draw.rectangle((0, top, WIDTH - 1, top + height - 1), fill=EDGE)
        draw.rectangle((2, top + 2, WIDTH - 3, top + height - 3), fill=face)
    return picture


if __name__ == "__main__":
    save_sheets(FACES, sheet)
