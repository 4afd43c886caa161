"""Checks a drawn waveform against the samples of the WAV file it shows.

check_waveform.py WAV BMP FIRST LAST: the picture shows frames FIRST..LAST
of the (mono, 16-bit) file over its whole width and height, full scale at
its top and bottom edges, in black on white; zoomed in (fewer frames than
columns) red lines mark where one frame's column ends. Each column's
black pixels must span the samples under it (from 0, as the lines start
at the zero line) within one pixel; exits 1 naming the first column that
does not.
"""
import sys
import wave

import numpy as np
from PIL import Image

TOP, BOTTOM = 32767, -32768


def main(wav, bmp, first, last):
    with wave.open(wav) as w:
        samples = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.int64)
    picture = np.asarray(Image.open(bmp).convert("RGB")).astype(np.int64)
    height, width = picture.shape[:2]
    black = (picture.sum(axis=2) == 0)
    red = (picture[:, :, 0] == 255) & (picture[:, :, 1] == 0) & (picture[:, :, 2] == 0)
    zero = height * TOP // (TOP - BOTTOM)

    def y(value):
        return zero - int(value * height / (TOP - BOTTOM))

    values = last - first
    # The drawing walks one column past the picture's right edge.
    per_column = values / (width + 1)
    dense = width < values
    previous = first
    failures = []
    for c in range(width):
        position = first + int(c * per_column)
        if c > 0 and position == previous:
            continue
        if dense and position != previous:
            under = samples[previous:position]
            low, high = min(0, under.min()), max(0, under.max())
        else:
            low = high = samples[position]
            if not dense:
                low, high = min(0, high), max(0, high)
        rows = np.nonzero(black[:, c])[0]
        expected = (y(high), y(low))
        if len(rows) == 0 or abs(rows.min() - expected[0]) > 1 or abs(rows.max() - expected[1]) > 1:
            failures.append(f"column {c}: drawn {rows.min() if len(rows) else None}..{rows.max() if len(rows) else None}, "
                            f"samples {low}..{high} want {expected[0]}..{expected[1]}")
        if not dense and 2 * values < width and c > 0 and not red[:, c - 1].all():
            failures.append(f"column {c - 1}: no frame boundary")
        previous = position
    if failures:
        print("\n".join(failures[:10]))
        sys.exit(1)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
