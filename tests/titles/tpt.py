#!/usr/bin/env python3
"""Title preset streams (".tpt") written and read with struct alone.

write PATH VERSION NAME_LENGTH TEXT [cut]: a preset of a fixed look (black
background, every decoration on with sizes 3, 4 / 7 / 8, 9; none for a
version the format does not know), cut after the name when "cut" is given.
read PATH: prints the fields, one "key=value" a line.
"""

import struct
import sys

LOOK = [1, 0x112233, 3, 4, 1, 0x445566, 1, 7, 1, 0x778899, 8, 9, 1]
LOOK_NAMES = ["shadowOn", "shadowColor", "shadowX", "shadowY", "outlineOn", "outlineColor", "outlineFilled",
              "outlineWidth", "threeDOn", "threeDColor", "threeDWidth", "threeDHeight", "highResolution"]


def archive_string(text):
    data = text.encode()
    if len(data) < 255:
        return struct.pack("<B", len(data)) + data
    if len(data) < 0xFFFE:
        return struct.pack("<BH", 0xFF, len(data)) + data
    return struct.pack("<BHI", 0xFF, 0xFFFF, len(data)) + data


def write(path, version, name_length, text, cut):
    out = struct.pack("<iiddi", version, 0x18 | 0x40, 0.25, 0.75, 0)
    if version > 9 and version % 10 <= 1 and version // 10 <= 2:
        out += struct.pack("<13i", *LOOK)
    out += archive_string("N" * name_length)
    if not cut:
        out += struct.pack("<i", len(text)) + text.encode()
    with open(path, "wb") as f:
        f.write(out)


def read(path):
    data = open(path, "rb").read()
    version, motion, x, y, background = struct.unpack_from("<iiddi", data, 0)
    at = 28
    print(f"version={version}\nmotion={motion}\nposX={x}\nposY={y}\nbackground={background}")
    if version > 9:
        for name, value in zip(LOOK_NAMES, struct.unpack_from("<13i", data, at)):
            print(f"{name}={value}")
        at += 52
    length = data[at]
    at += 1
    prefix = "byte"
    if length == 0xFF:
        length = struct.unpack_from("<H", data, at)[0]
        at += 2
        prefix = "word"
    print(f"namePrefix={prefix}\nnameLength={length}")
    at += length
    (text_length,) = struct.unpack_from("<i", data, at)
    at += 4
    print(f"text={data[at:at + text_length].decode()}\nend={at + text_length == len(data)}")


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], len(sys.argv) > 6)
    else:
        read(sys.argv[2])
