#!/usr/bin/python3
"""Compares a painted picture (BMP) with its reviewed golden (PNG), pixel
for pixel; with --update the picture becomes the golden.
Usage: compare_golden.py PICTURE.bmp GOLDEN.png [--update]"""
import sys

from PIL import Image


def main():
    picture = Image.open(sys.argv[1]).convert("RGB")
    golden_path = sys.argv[2]
    if "--update" in sys.argv[3:]:
        picture.save(golden_path)
        return 0
    golden = Image.open(golden_path).convert("RGB")
    if golden.size != picture.size:
        print(f"size {picture.size} against the golden's {golden.size}")
        return 1
    differing = [(x, y) for y in range(picture.height) for x in range(picture.width)
                 if picture.getpixel((x, y)) != golden.getpixel((x, y))]
    if differing:
        x, y = differing[0]
        print(f"{len(differing)} pixels differ, the first at {x},{y}: "
              f"{picture.getpixel((x, y))} against {golden.getpixel((x, y))}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
