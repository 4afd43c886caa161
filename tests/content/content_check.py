#!/usr/bin/env python3
"""Independent readers of the shipped pictures and sounds.

png FILE...: per picture "name max=<largest alpha> centre=<alpha in the
middle> size=<w>x<h>".
wav FILE: "rms=<dBFS> peak=<dBFS>" of all samples.
quietest FILE SECONDS: "quietest=<dBFS>", the level of the file's quietest
stretch of SECONDS (the first channel; a tail shorter than that left out).
seam WAVE...: per loop "jump=<the step from its last sample to its first>
step=<its largest step between neighbouring samples near the seam> <path>".
mix FRAME TITLE X Y: the engine's frame (PNG) against the frame's background
colour (its top left pixel) with the title alone (PNG with alpha) mixed over
it at the handles X, Y, best of the places up to SLACK pixels off;
"difference=<largest per channel> covered=<pixels the title covers>
offset=<pixels off>".
denoise TONE NOISY OUT LATENCY BURST: three raw 16-bit mono signals, the
tone alone in bursts of BURST frames with pauses as long, the tone under
noise and the denoiser's output LATENCY frames late; "drop=<dB>": how far
the noise in the pauses after the first two seconds lies below the input's
(a tenth of each pause at either end left out); "tone=<dB>": the output's
level in the bursts against the tone's.
"""

import sys
import wave

import numpy as np
from PIL import Image

SLACK = 4  # pixels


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


def quietest(path, seconds):
    with wave.open(path) as f:
        channels, rate = f.getnchannels(), f.getframerate()
        x = np.frombuffer(f.readframes(f.getnframes()), dtype="<i2").astype(float)[::channels] / 32768
    n = int(seconds * rate)
    levels = [np.sqrt(np.mean(x[i:i + n] ** 2)) for i in range(0, len(x) - n + 1, n)]
    print(f"quietest={20 * np.log10(max(min(levels), 1e-10)):.1f}")


def samples(path):
    with wave.open(path) as f:
        return np.frombuffer(f.readframes(f.getnframes()), dtype="<i2").astype(int)


def seams(paths):
    for path in paths:
        x = samples(path)
        # The range the signal itself moves in around the seam: 10 ms on
        # either side; a loop cut off in a note jumps further.
        with wave.open(path) as f:
            near = f.getframerate() // 100
        steps = np.abs(np.diff(np.concatenate((x[-near:], x[:near]))))
        steps = np.delete(steps, near - 1)  # the seam itself
        print(f"jump={abs(x[0] - x[-1])} step={steps.max()} {path}")


def mix(frame_path, title_path, x, y):
    frame = np.asarray(Image.open(frame_path).convert("RGB")).astype(float)
    title = np.asarray(Image.open(title_path).convert("RGBA")).astype(float)
    fh, fw = frame.shape[:2]
    h, w = title.shape[:2]
    background = frame[0, 0]
    # A handle of 1 puts the title's left (top) edge at the frame's, 0 its
    # right (bottom) edge at the frame's; a taller title is cut by the frame.
    left, top = int(round((1 - x) * (fw - w))), int(round((1 - y) * (fh - h)))
    # Outside the title's box (with the slack around it) only the background.
    bx0, by0 = max(left - SLACK, 0), max(top - SLACK, 0)
    bx1, by1 = min(left + w + SLACK, fw), min(top + h + SLACK, fh)
    outside = frame.copy()
    outside[by0:by1, bx0:bx1] = background
    worst_outside = np.abs(outside - background).max()
    # Inside it, the best match within a few pixels of that place: rounding
    # and the usable area's margins may move it.
    box = frame[by0:by1, bx0:bx1]
    best = None
    for dy in range(-SLACK, SLACK + 1):
        for dx in range(-SLACK, SLACK + 1):
            expected = np.empty_like(box)
            expected[:, :] = background
            tx, ty = left + dx - bx0, top + dy - by0
            x0, y0 = max(tx, 0), max(ty, 0)
            x1, y1 = min(tx + w, box.shape[1]), min(ty + h, box.shape[0])
            part = title[y0 - ty:y1 - ty, x0 - tx:x1 - tx]
            alpha = part[:, :, 3:4] / 255.0
            expected[y0:y1, x0:x1] = part[:, :, :3] * alpha + expected[y0:y1, x0:x1] * (1 - alpha)
            difference = int(np.ceil(max(np.abs(box - expected).max(), worst_outside)))
            if best is None or difference < best[0]:
                best = (difference, int((part[:, :, 3] > 0).sum()), max(abs(dx), abs(dy)))
    print(f"difference={best[0]} covered={best[1]} offset={best[2]}")


def denoise(tone_path, noisy_path, out_path, latency, burst):
    tone, noisy, out = (np.fromfile(p, dtype="<i2").astype(float) for p in (tone_path, noisy_path, out_path))
    out = out[latency:]
    n = len(out)
    frame = np.arange(n)
    margin = burst // 10
    within = frame % (2 * burst) - burst
    pauses = (within >= margin) & (within < burst - margin) & (frame >= 4 * burst) & (tone[:n] == 0)
    before = np.mean(noisy[:n][pauses] ** 2)
    after = np.mean(out[pauses] ** 2) + 1e-12
    bursts = (within < -margin) & (within >= margin - burst) & (frame >= 4 * burst)
    kept = np.mean(out[bursts] ** 2) / np.mean(tone[:n][bursts] ** 2)
    print(f"drop={10 * np.log10(before / after):.1f} tone={10 * np.log10(kept):+.1f}")


if __name__ == "__main__":
    if sys.argv[1] == "png":
        pictures(sys.argv[2:])
    elif sys.argv[1] == "denoise":
        denoise(*sys.argv[2:5], int(sys.argv[5]), int(sys.argv[6]))
    elif sys.argv[1] == "seam":
        seams(sys.argv[2:])
    elif sys.argv[1] == "quietest":
        quietest(sys.argv[2], float(sys.argv[3]))
    elif sys.argv[1] == "mix":
        mix(sys.argv[2], sys.argv[3], float(sys.argv[4]), float(sys.argv[5]))
    else:
        sound(sys.argv[2])
