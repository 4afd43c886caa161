"""Checks a rubber-band curve drawn over an object.

check_curve.py EDITED SHOWN POINTS R G B: EDITED and SHOWN are pictures of
the same curve on white, once being edited and once only shown; POINTS
holds one "x y" line per curve point; R G B is the curve's colour. The
edited curve must carry a filled handle centred on each point (within one
pixel) in the shadow colour (the curve colour at 35 % brightness) edged
in the curve colour; the shown curve must have no handles and only the
two colours at 21 % of their saturation. Exits 1 with the first fault.
"""
import colorsys
import sys

import numpy as np
from PIL import Image


def scaled(rgb, brightness, saturation):
    r, g, b = (int(c) * brightness // 100 if brightness < 100 else int(c) for c in rgb)
    h, l, s = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
    out = colorsys.hls_to_rgb(h, l, min(1.0, s * saturation / 100))
    return tuple(int(np.floor(c * 255 + 0.5)) for c in out)


def eroded(mask):
    """Pixels whose whole 3 x 3 neighbourhood is in the mask."""
    out = mask.copy()
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            out[1:-1, 1:-1] &= mask[1 + dy:mask.shape[0] - 1 + dy, 1 + dx:mask.shape[1] - 1 + dx]
    out[0, :] = out[-1, :] = False
    out[:, 0] = out[:, -1] = False
    return out


def blobs(mask):
    """The centres (x, y) of the 8-connected blobs of the mask."""
    seen = np.zeros_like(mask)
    centres = []
    for y, x in zip(*np.nonzero(mask)):
        if seen[y, x]:
            continue
        stack, cells = [(y, x)], []
        seen[y, x] = True
        while stack:
            cy, cx = stack.pop()
            cells.append((cy, cx))
            for ny in range(cy - 1, cy + 2):
                for nx in range(cx - 1, cx + 2):
                    if 0 <= ny < mask.shape[0] and 0 <= nx < mask.shape[1] and mask[ny, nx] and not seen[ny, nx]:
                        seen[ny, nx] = True
                        stack.append((ny, nx))
        ys, xs = zip(*cells)
        centres.append((sum(xs) / len(xs), sum(ys) / len(ys)))
    return centres


def near(colour, wanted):
    return max(abs(a - b) for a, b in zip(colour, wanted)) <= 1


def main(edited, shown, points, r, g, b):
    curve = (int(r), int(g), int(b))
    shadow = scaled(curve, 35, 100)
    pictures = [np.asarray(Image.open(p).convert("RGB")).astype(np.int64) for p in (edited, shown)]
    wanted = [tuple(map(int, line.split())) for line in open(points) if line.strip()]

    fill = np.all(np.abs(pictures[0] - np.array(shadow)) <= 1, axis=2)
    # A handle is a block of shadow pixels at least 3 wide and 3 high; the
    # centre of its eroded core is the centre of the block.
    centres = blobs(eroded(fill))
    if len(centres) != len(wanted):
        print(f"{len(centres)} handles for {len(wanted)} points")
        return 1
    for x, y in wanted:
        if not any(abs(cx - x) <= 1 and abs(cy - y) <= 1 for cx, cy in centres):
            print(f"no handle centred on {x},{y}: {centres}")
            return 1
        edge = tuple(pictures[0][y - 2, x - 3])
        if not near(edge, curve):
            print(f"handle at {x},{y} edged in {edge}, not {curve}")
            return 1

    pale = {scaled(curve, 100, 21), scaled(shadow, 100, 21)}
    drawn = {tuple(c) for c in pictures[1].reshape(-1, 3) if tuple(c) != (255, 255, 255)}
    strange = [c for c in drawn if not any(near(c, p) for p in pale)]
    if strange or not drawn:
        print(f"shown curve colours {sorted(drawn)}, wanted {sorted(pale)}")
        return 1
    inked = np.any(pictures[1] != 255, axis=2)
    if eroded(inked).any():
        print("the shown curve has handles")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
