#!/usr/bin/env python3
"""Reference of the hue/lightness/saturation button animations: reads
B,G,R byte triples (hex) from argv[4:], shifts hue by argv[1] (half of it,
in steps of 180 per turn), lightness by argv[2] and saturation by argv[3]
(0..255 scale, clamped) through colorsys, and prints the B,G,R results."""
import colorsys
import sys

hue, light, sat = (int(v) for v in sys.argv[1:4])
out = []
for triple in sys.argv[4:]:
    b, g, r = (int(triple[i:i + 2], 16) for i in (0, 2, 4))
    h, l, s = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
    hb = (round(h * 180) % 180 + int(hue / 2)) % 180
    lb = min(255, max(0, round(l * 255) + light))
    sb = min(255, max(0, round(s * 255) + sat))
    r2, g2, b2 = colorsys.hls_to_rgb(hb / 180, lb / 255, sb / 255)
    out.append("%02x%02x%02x" % (round(b2 * 255), round(g2 * 255), round(r2 * 255)))
print(" ".join(out))
