#!/usr/bin/env python3
"""Compares an arrangement frame with a title mixed over its background.

titlemix.py FRAME TITLE LEFT TOP: FRAME is the engine's picture (PNG), TITLE
the title rendered alone (PNG, alpha as transparency), placed with its top
left corner at LEFT, TOP. The expected frame is the frame's own background
colour (its top left pixel) with the title alpha-mixed over it; prints the
largest difference per channel and the number of pixels the title covers.
"""

import sys

import numpy
from PIL import Image

frame = numpy.asarray(Image.open(sys.argv[1]).convert("RGB")).astype(float)
title = numpy.asarray(Image.open(sys.argv[2]).convert("RGBA")).astype(float)
left, top = int(sys.argv[3]), int(sys.argv[4])
expected = numpy.empty_like(frame)
expected[:, :] = frame[0, 0]
h, w = title.shape[:2]
alpha = title[:, :, 3:4] / 255.0
region = expected[top:top + h, left:left + w]
expected[top:top + h, left:left + w] = title[:, :, :3] * alpha + region * (1 - alpha)
print(f"difference={int(numpy.ceil(numpy.abs(frame - expected).max()))}")
print(f"covered={int((title[:, :, 3] > 0).sum())}")
