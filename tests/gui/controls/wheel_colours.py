#!/usr/bin/env python3
"""Reference of the colour wheel: for each "x,y" point in percent of the
radius (x to the right, y up) given after the L value in argv[1], prints
the hue (0 at the top, growing counter-clockwise), the saturation in
percent and the HSV colour as rrggbb through colorsys."""
import colorsys
import math
import sys

value = float(sys.argv[1])
for point in sys.argv[2:]:
    x, y = (float(v) for v in point.split(","))
    hue = math.degrees(math.atan2(-x, y)) % 360
    sat = math.hypot(x, y)
    r, g, b = colorsys.hsv_to_rgb(hue / 360, sat / 100, value)
    print("%.3f %.3f %02x%02x%02x" % (hue, sat, int(r * 255), int(g * 255), int(b * 255)))
