#!/usr/bin/env python3
"""Expected positions of the views' mapping and frame rounding, worked out
with exact fractions: one case a line, "kind inputs... expected".

frame rate fps_num fps_den position mode -> the video frame boundary
pixel first last x width left            -> the sample under x
sample first last pos width left         -> the x of a sample
grid rate tempo division beats           -> the grid step in samples
"""

from fractions import Fraction
import math

TOLERANCE = Fraction(1, 10**6)


def round_mode(value, mode):
    if mode == 0:
        return math.floor(value + TOLERANCE)
    if mode == 1:
        return math.ceil(value - TOLERANCE)
    return math.floor(value + Fraction(1, 2)) if value >= 0 else math.ceil(value - Fraction(1, 2))


def frame(rate, fps, position, mode):
    per_frame = Fraction(rate) / fps
    start = position - 1 if mode == 1 and position > 0 else position
    return math.ceil(round_mode(Fraction(start) / per_frame, mode) * per_frame - TOLERANCE)


def pixel_to_sample(first, last, x, width, left):
    offset = Fraction((last - first) * (x - left), width)
    return min(max(first + math.trunc(offset), 0), 2**30)


def sample_to_pixel(first, last, pos, width, left):
    if pos <= first:
        return left
    if pos > last:
        return left + width
    return math.trunc(Fraction((pos - first) * width, last - first) + left + Fraction(1, 2))


def grid(rate, tempo, division, beats):
    if tempo == 0 or division == 0:
        return 1
    counted = beats if division in (1, 6, 12) else 4
    return max(1, math.trunc(Fraction(counted * rate * 60) / (division * Fraction(tempo))))


for rate in (44100, 48000):
    for num, den in ((25, 1), (30000, 1001), (30, 1)):
        fps = Fraction(num, den)
        per_frame = Fraction(rate) / fps
        positions = {0, 1, 1764, 1765, 1766, 100000, 2**30,
                     math.floor(per_frame), math.ceil(per_frame), math.ceil(per_frame) + 1,
                     math.floor(per_frame * 1000), math.ceil(per_frame * 1000) + 1}
        for position in sorted(positions):
            for mode in (0, 1, 2):
                print("frame", rate, num, den, position, mode, frame(rate, fps, position, mode))

records = [(1000, 7000, 600, 100), (0, 2**30, 1000, 20), (2**30 - 5000, 2**30, 7, 0), (0, 0, 0, 0)]
for first, last, width, left in records:
    if width > 0:
        for x in (left - 50, left, left + 1, left + width // 2, left + width, left + width + 9):
            print("pixel", first, last, x, width, left, pixel_to_sample(first, last, x, width, left))
        for pos in (first - 1, first, first + 1, (first + last) // 2, last - 1, last, last + 1, 2**30):
            print("sample", first, last, pos, width, left, sample_to_pixel(first, last, pos, width, left))
    else:
        print("pixel", first, last, 37, width, left, 0)

for rate in (44100, 48000):
    for tempo in (0, 120, Fraction(2997, 100), 140, 480):
        for division, beats in ((1, 4), (1, 3), (2, 4), (4, 4), (6, 3), (8, 4), (12, 7), (16, 4)):
            print("grid", rate, float(tempo), division, beats, grid(rate, tempo, division, beats))
