#!/usr/bin/env python3
"""Independent readers of the shipped pictures and sounds.

png FILE...: per picture "name max=<largest alpha> centre=<alpha in the
middle> size=<w>x<h>".
wav FILE: "rms=<dBFS> peak=<dBFS>" of all samples.
"""

import sys
import wave

import numpy as np
from PIL import Image


def pictures(paths):
    for path in paths:
        image = Image.open(path)
        assert image.mode == "RGBA", image.mode
        alpha = np.asarray(image)[:, :, 3]
        h, w = alpha.shape
        print(f"{path.rsplit('/', 1)[-1]} max={alpha.max()} centre={alpha[h // 2, w // 2]} size={w}x{h}")


def sound(path):
    with wave.open(path) as f:
        frames = np.frombuffer(f.readframes(f.getnframes()), dtype="<i2").astype(float) / 32768
    rms = np.sqrt(np.mean(frames ** 2))
    peak = np.abs(frames).max()
    print(f"rms={20 * np.log10(rms):.1f} peak={20 * np.log10(peak):.1f}")


if __name__ == "__main__":
    if sys.argv[1] == "png":
        pictures(sys.argv[2:])
    else:
        sound(sys.argv[2])
