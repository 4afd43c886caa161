"""Compares a thumbnail written as a 24-bit BMP with a box-filtered
downscale of the source picture (raw RGB, top row first) to the thumbnail's
size. Prints the largest difference of one colour byte."""
import struct
import sys


def read_bmp(path):
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    assert bits == 24, bits
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(abs(height)):
        stored = abs(height) - 1 - y if height > 0 else y
        start = offset + stored * stride
        row = data[start:start + width * 3]
        rows.append([(row[3 * x + 2], row[3 * x + 1], row[3 * x]) for x in range(width)])
    return width, abs(height), rows


def box_scaled(raw, sw, sh, tw, th):
    out = []
    for ty in range(th):
        y0, y1 = ty * sh // th, max(ty * sh // th + 1, (ty + 1) * sh // th)
        row = []
        for tx in range(tw):
            x0, x1 = tx * sw // tw, max(tx * sw // tw + 1, (tx + 1) * sw // tw)
            total, n = [0, 0, 0], 0
            for y in range(y0, y1):
                for x in range(x0, x1):
                    at = 3 * (y * sw + x)
                    for c in range(3):
                        total[c] += raw[at + c]
                    n += 1
            row.append(tuple(t / n for t in total))
        out.append(row)
    return out


def main():
    bmp, raw_path, sw, sh = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    tw, th, thumb = read_bmp(bmp)
    reference = box_scaled(open(raw_path, "rb").read(), sw, sh, tw, th)
    worst = max(abs(thumb[y][x][c] - reference[y][x][c])
                for y in range(th) for x in range(tw) for c in range(3))
    print(int(round(worst)))


main()
