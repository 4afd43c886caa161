#!/usr/bin/env python3
"""Prints a JPEG still's width, height and the frame number its bottom
blocks tell: sixteen blocks across the row a twelfth of the height above
the bottom, lowest bit left, white for 1.

    still_frame_number.py FILE
"""
import sys

from PIL import Image

opened = Image.open(sys.argv[1])
image = opened.convert("RGB")
width, height = image.size
row, block = height - height // 12, width // 16
number = sum(1 << bit for bit in range(16) if sum(image.getpixel((bit * block + block // 2, row))) > 3 * 128)
print(opened.format, width, height, number)
