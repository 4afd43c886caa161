#!/usr/bin/env python3
"""Reads back the TV size tab's pictures the build draws: the illustration
(argument 1) and the test picture with a frame at every five per cent of its
width and height (argument 2)."""

import sys

import numpy as np
from PIL import Image

ORANGE, WHITE = (255, 128, 0), (255, 255, 255)

illustration = Image.open(sys.argv[1])
assert illustration.size == (120, 90), illustration.size
picture = np.asarray(Image.open(sys.argv[2]).convert("RGB")).astype(int)
height, width, _ = picture.shape
assert (width, height) == (720, 576), (width, height)
middle_row, beside_centre = height // 2, width // 2 + 30
for percent, colour in ((5, ORANGE), (10, WHITE), (15, ORANGE), (20, WHITE)):
    left, top = width * percent // 100, height * percent // 100
    assert tuple(picture[middle_row, left]) == colour, (percent, tuple(picture[middle_row, left]))
    assert tuple(picture[top, beside_centre]) == colour, (percent, tuple(picture[top, beside_centre]))
# Between two frames the colour bars show.
assert tuple(picture[middle_row, width * 7 // 100]) not in (ORANGE, WHITE)
