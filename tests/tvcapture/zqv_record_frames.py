#!/usr/bin/env python3
"""Reads a recorded ZQV file as a viewer would: checks it with zqv_check.py,
then prints the frame number drawn into the picture of every frame-table
entry (a dropped frame repeats the picture before it), the colours of the
first picture's eight bars (R, G, B each, left to right; a third of the
way down, and on its second row as top_bars) and the sample
positions of the clicks in its sound (a run of full-scale samples at the
start of each second of the device's sound).

    zqv_record_frames.py FILE FOLDER
"""
import os
import struct
import subprocess
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "export"))
import zqv_check  # noqa: E402


def frame_number(path):
    image = Image.open(path).convert("RGB")
    width, height = image.size
    row, block = height - height // 12, width // 16
    return sum(1 << bit for bit in range(16) if sum(image.getpixel((bit * block + block // 2, row))) > 3 * 128)


def bar_colours(path, row=None):
    image = Image.open(path).convert("RGB")
    width, height = image.size
    row = height // 3 if row is None else row
    return [value for eighth in range(8) for value in image.getpixel(((2 * eighth + 1) * width // 16, row))]


def main():
    path, folder = sys.argv[1], sys.argv[2]
    checked = subprocess.run([sys.executable, os.path.join(HERE, "..", "export", "zqv_check.py"), path, folder],
                             capture_output=True, text=True)
    print(checked.stdout, end="")
    if checked.returncode:
        sys.exit(1)
    data = open(path, "rb").read()
    kids = list(zqv_check.children(data, 24, len(data)))
    table = next(k for k in kids if k[1] == b"ZQLIST32")
    video, audio = zqv_check.frame_table(data, table)
    numbers, payload = [], -1
    for i, entry in enumerate(video):
        if i == 0 or not (entry[1] == 0 or entry == video[i - 1]):
            payload += 1
            number = frame_number(os.path.join(folder, "%d.jpg" % payload))
        numbers.append(number)
    print("numbers=" + ",".join(map(str, numbers)))
    if video:
        print("bars=" + ",".join(map(str, bar_colours(os.path.join(folder, "0.jpg")))))
        print("top_bars=" + ",".join(map(str, bar_colours(os.path.join(folder, "0.jpg"), 1))))
    clicks, last = [], -10
    for pos, size, start, length in audio:
        pcm = data[pos + 32:pos + size]
        channels = len(pcm) // 2 // length if length else 1
        samples = struct.unpack("<%dh" % (len(pcm) // 2), pcm)
        for i in range(0, len(samples), channels):
            if abs(samples[i]) >= 30000:
                frame = start + i // channels
                if frame > last + 1:
                    clicks.append(frame)
                last = frame
    print("clicks=" + ",".join(map(str, clicks)))


if __name__ == "__main__":
    main()
