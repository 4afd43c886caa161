#!/usr/bin/env python3
"""Draws the program's cursors as 32 x 32 top-down BMPs with alpha: for
the project view an arrow with a badge that tells the mouse mode, the
hand, the ruler label's double arrow and the lock; for the video monitor
the cross with a frame of the zoom rectangle and the cross with a ring
of the point pick; for the explorer's file lists the arrow with a sheet
of the files being dragged. Run it in this folder to redraw them."""
import struct

SIZE = 32
BLACK, WHITE = (0, 0, 0, 255), (255, 255, 255, 255)


def canvas():
    return [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]


def fill(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(SIZE, y1)):
        for x in range(max(0, x0), min(SIZE, x1)):
            img[y][x] = colour


def arrow(img):
    # A plain pointer: white inside a black outline, the tip at (0, 0).
    for y in range(17):
        for x in range(y // 1 + 1):
            if x <= y * 0.6:
                img[y][x] = BLACK
    for y in range(2, 15):
        for x in range(1, int(y * 0.6)):
            img[y][x] = WHITE
    fill(img, 4, 15, 7, 21, BLACK)
    fill(img, 5, 15, 6, 20, WHITE)


def badge(img, colour):
    fill(img, 16, 18, 31, 31, BLACK)
    fill(img, 17, 19, 30, 30, colour)


def hand(img):
    for finger in range(4):
        fill(img, 8 + 4 * finger, 6 if finger == 1 else 8, 11 + 4 * finger, 18, BLACK)
        fill(img, 9 + 4 * finger, 7 if finger == 1 else 9, 10 + 4 * finger, 18, WHITE)
    fill(img, 4, 14, 8, 20, BLACK)
    fill(img, 7, 16, 25, 28, BLACK)
    fill(img, 8, 17, 24, 27, WHITE)


def double_arrow(img):
    fill(img, 15, 4, 17, 28, BLACK)
    for i in range(6):
        fill(img, 4 + i, 16 - i, 5 + i, 17 + i, BLACK)
        fill(img, 27 - i, 16 - i, 28 - i, 17 + i, BLACK)
    fill(img, 4, 15, 28, 17, BLACK)


def lock(img):
    fill(img, 10, 4, 22, 16, BLACK)
    fill(img, 12, 6, 20, 16, (0, 0, 0, 0))
    fill(img, 7, 14, 25, 28, BLACK)
    fill(img, 8, 15, 24, 27, (230, 190, 40, 255))
    fill(img, 15, 18, 17, 24, BLACK)


def page(img):
    # A sheet with a folded corner, down and right of the arrow: files on the move.
    fill(img, 14, 15, 28, 32, BLACK)
    fill(img, 15, 16, 27, 31, WHITE)
    for i in range(5):
        fill(img, 23 + i, 15, 28, 16 + i, (0, 0, 0, 0))
        img[15 + i][22 + i] = BLACK
    fill(img, 22, 20, 28, 21, BLACK)
    for y in (20, 23, 26):
        fill(img, 17, y, 21 if y == 20 else 25, y + 1, (120, 120, 120, 255))


def cross(img):
    # White lines in a black outline, crossing at the hot spot (15, 15).
    fill(img, 14, 2, 17, 29, BLACK)
    fill(img, 2, 14, 29, 17, BLACK)
    fill(img, 15, 3, 16, 28, WHITE)
    fill(img, 3, 15, 28, 16, WHITE)


def zoom_frame(img):
    # The rectangle being drawn, down and right of the cross.
    fill(img, 19, 19, 30, 30, BLACK)
    fill(img, 20, 20, 29, 29, WHITE)
    fill(img, 21, 21, 28, 28, (0, 0, 0, 0))


def ring(img):
    for y in range(SIZE):
        for x in range(SIZE):
            d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5
            if 6.5 <= d < 9.5:
                img[y][x] = BLACK if d < 7.5 or d >= 8.5 else (250, 200, 40, 255)


def write(name, img):
    rows = b"".join(bytes(v for r, g, b, a in row for v in (b, g, r, a)) for row in img)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, -SIZE, 1, 32, 0, len(rows), 2835, 2835, 0, 0)
    with open(name, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(header) + len(rows), 0, 0, 14 + len(header)) + header + rows)


def with_arrow(decorate):
    img = canvas()
    arrow(img)
    decorate(img)
    return img


BADGES = {
    "object": (80, 170, 255, 255), "object-held": (40, 110, 200, 255), "mode-4096": (250, 120, 40, 255),
    "mode-2048": (120, 200, 90, 255), "mode-8192": (200, 90, 200, 255), "mode-8000": (230, 60, 60, 255),
    "rubber": (240, 240, 240, 255),
}
for name, colour in BADGES.items():
    write(f"{name}.bmp", with_arrow(lambda img, c=colour: badge(img, c)))
write("file-drag.bmp", with_arrow(page))
img = canvas()
hand(img)
write("hand.bmp", img)
img = canvas()
double_arrow(img)
write("ruler-label.bmp", img)
img = canvas()
lock(img)
write("locked.bmp", img)
img = canvas()
cross(img)
zoom_frame(img)
write("zoom-rect.bmp", img)
img = canvas()
ring(img)
cross(img)
write("pick.bmp", img)
