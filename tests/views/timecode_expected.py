#!/usr/bin/env python3
"""Expected texts of the time-code edit in every time format, reckoned with
exact fractions at a 48 kHz project: one case a line,

    format fps bpm samples text exact

`fps` is the project's frame rate, `bpm` its tempo (4/4, 384 ticks a
beat); `exact` is 1 when reading the text back must give `samples` itself
(the position starts its unit), else 0 (reading back must show the same
text). Texts are written in the full form (two-digit hours).
"""

from fractions import Fraction
import math

RATE = 48000
TICKS = 384


def grouped(value):
    groups = []
    while True:
        value, rest = divmod(value, 1000)
        groups.append(rest)
        if value == 0:
            break
    head = str(groups[-1])
    return ".".join([head] + ["%03d" % g for g in reversed(groups[:-1])])


def ms_of(samples):
    return Fraction(samples * 1000, RATE)


def clock(seconds, frames, frame_digits):
    h, rest = divmod(seconds, 3600)
    m, s = divmod(rest, 60)
    return "%02d:%02d:%02d:%0*d" % (h, m, s, frame_digits, frames)


def smpte(samples, fps):
    """A position on its frame grid at a whole frame rate."""
    frame = samples * fps // RATE
    return clock(frame // fps, frame % fps, 2)


# The program takes 29.97 frames a second as exactly that.
FPS_2997 = Fraction(2997, 100)


def non_drop(samples):
    # 29.97 non-drop counts 30 labels a second of the slower clock.
    frame = math.floor(Fraction(samples, RATE) * FPS_2997)
    return clock(frame // 30, frame % 30, 2)


def drop_frame(samples):
    frame = math.floor(Fraction(samples, RATE) * FPS_2997)
    blocks, rest = divmod(frame, 17982)  # ten minutes
    frame += 18 * blocks + (2 * ((rest - 2) // 1798) if rest >= 2 else 0)
    return clock(frame // 30, frame % 30, 2)


def fraction_clock(samples, per_second, digits):
    units = ms_of(samples) * per_second / 1000
    whole = math.floor(units)
    return clock(whole // per_second, whole % per_second, digits)


def bars(samples, bpm):
    ticks = ms_of(samples) * bpm * TICKS / 60000
    tick = math.floor(ticks + Fraction(1, 2))
    bar, rest = divmod(tick, 4 * TICKS)
    beat, tick = divmod(rest, TICKS)
    return "%03d:%02d:%03d" % (bar + 1, beat + 1, tick)


def cd(samples):
    ms = math.floor(ms_of(samples) + Fraction(1, 2))
    frames = samples * 75 // RATE % 75
    return "%02d:%02d:%02d" % (ms // 60000, ms // 1000 % 60, frames)


def feet(samples, per_foot):
    frames = math.floor(ms_of(samples) * Fraction(15, 1000) + Fraction(1, 2))
    foot, frame = divmod(frames, per_foot)
    return "%s+%02d" % (grouped(foot), frame)


def hms(samples):
    seconds = samples // RATE
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def main():
    cases = []
    for samples in (0, 1, 999, 1000, 1234567, 99999999):
        cases.append((1, 25, 120, samples, grouped(samples), 1))
    for fmt in (2, 21):
        for ms in (0, 1, 999, 61000, 3723456):
            cases.append((fmt, 25, 120, ms * 48, grouped(ms), 1))
    second = RATE
    for fps, fmt in ((25, 3), (24, 12), (25, 13), (30, 16)):
        per_frame = RATE // fps
        for samples in (0, per_frame, second - per_frame, 3723 * second + 7 * per_frame, 36000 * second):
            cases.append((fmt, fps, 120, samples, smpte(samples, fps), 1))
    for k in (0, 31, 1799, 1803, 3605, 17985, 26013, 44990):
        samples = 1600 * k  # the formatter's 30 fps grid
        cases.append((14, "29.97", 120, samples, drop_frame(samples), 0))
        cases.append((15, "29.97", 120, samples, non_drop(samples), 0))
    for samples in (0, 48 * 1234, 3723 * second + 48 * 56):
        cases.append((9, 25, 120, samples, fraction_clock(samples, 1000, 3), 1))
    for samples in (0, 480 * 37, 3723 * second + 480 * 99):
        cases.append((19, 25, 120, samples, fraction_clock(samples, 100, 2), 1))
    for bpm, per_tick_step in ((120, 125), (90, 250)):
        for steps in (0, 1, 383, 384 * 5 + 7, 100000):
            cases.append((6, 25, bpm, steps * per_tick_step, bars(steps * per_tick_step, bpm), 1))
    for frames in (0, 1, 74, 75 * 61 + 12, 75 * 3600 + 3):
        cases.append((7, 25, 120, frames * 640, cd(frames * 640), 1))
    for fmt, per_foot in ((10, 40), (11, 16)):
        for frames in (0, 1, per_foot - 1, per_foot * 37 + 5, per_foot * 1500 + 3):
            cases.append((fmt, 25, 120, frames * 3200, feet(frames * 3200, per_foot), 1))
    for seconds in (0, 59, 61, 3723, 44739):  # up to the 32-bit positions' end
        cases.append((18, 25, 120, seconds * second, hms(seconds * second), 1))
    for case in cases:
        print(*case)


main()
