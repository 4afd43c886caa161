#!/usr/bin/env python3
"""Reads a rendered title (PNG, alpha as transparency) with PIL and numpy.

titlecheck.py PNG RED GREEN BLUE: prints "key=value" lines: the size, the
pixels fully opaque and fully transparent, the rows holding coverage, and
the largest fringe: the difference of a covered pixel's colour from the text
colour, weighed by its coverage (what shows over video).
"""

import sys

import numpy
from PIL import Image

image = numpy.asarray(Image.open(sys.argv[1]).convert("RGBA")).astype(int)
colour = numpy.array([int(v) for v in sys.argv[2:5]])
alpha = image[:, :, 3]
covered = alpha > 0
rows = numpy.nonzero(covered.any(axis=1))[0]
difference = numpy.abs(image[:, :, :3] - colour).max(axis=2) * alpha / 255.0
deviation = int(numpy.ceil(difference[covered].max())) if covered.any() else -1
print(f"width={image.shape[1]}\nheight={image.shape[0]}")
print(f"opaque={int((alpha == 255).sum())}\nclear={int((alpha == 0).sum())}")
print(f"coveredRows={len(rows)}\ndeviation={deviation}")
