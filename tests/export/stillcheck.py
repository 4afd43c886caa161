"""Reads a still picture the export wrote and prints its width, height and
mean red, green and blue: a BMP file from its own headers and pixels, a JPEG
file through djpeg's PPM output."""
import struct
import subprocess
import sys

path = sys.argv[1]
with open(path, "rb") as f:
    data = f.read()
if data[:2] == b"BM":
    size, offset = struct.unpack_from("<I4xI", data, 2)
    header, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    if size != len(data) or header != 40 or planes != 1 or bits != 24 or compression != 0:
        sys.exit("bad bitmap header")
    row = (width * 3 + 3) // 4 * 4
    pixels = [data[offset + y * row + x * 3:offset + y * row + x * 3 + 3] for y in range(abs(height)) for x in range(width)]
    rgb = [(p[2], p[1], p[0]) for p in pixels]
else:
    ppm = subprocess.run(["djpeg", "-pnm", path], check=True, capture_output=True).stdout
    fields = ppm.split(maxsplit=4)
    if fields[0] != b"P6":
        sys.exit("djpeg gave no colour picture")
    width, height, pixels = int(fields[1]), int(fields[2]), fields[4]
    rgb = [tuple(pixels[i:i + 3]) for i in range(0, width * height * 3, 3)]
mean = [round(sum(p[c] for p in rgb) / len(rgb)) for c in range(3)]
print(width, abs(height), *mean)
