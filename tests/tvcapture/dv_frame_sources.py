#!/usr/bin/env python3
"""Says where each frame of a raw DV stream came from, by its compressed
video blocks (the DIF blocks of type 4, which a DV multiplexer passes
unchanged): "D" for the default frame, the frame's index in the material,
or "?" for neither. One word a line.

    dv_frame_sources.py LINE.dv DEFAULT.dv MATERIAL.dv [FRAME_BYTES]
"""
import sys

line, default, material = sys.argv[1:4]
frame_bytes = int(sys.argv[4]) if len(sys.argv) > 4 else 144000


def frames(path):
    data = open(path, "rb").read()
    return [data[i:i + frame_bytes] for i in range(0, len(data) - frame_bytes + 1, frame_bytes)]


def video_blocks(frame):
    return b"".join(frame[i:i + 80] for i in range(0, len(frame), 80) if frame[i] >> 5 == 4)


default_key = video_blocks(frames(default)[0])
material_keys = {video_blocks(f): i for i, f in enumerate(frames(material))}
for f in frames(line):
    key = video_blocks(f)
    print("D" if key == default_key else material_keys.get(key, "?"))
