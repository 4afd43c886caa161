"""Checks a still's MPEG stream: prints the frame count ffprobe reads and
exits 0 when every decoded frame matches the picture (raw RGB rows, top
first) within a mean difference of the tolerance."""
import json
import subprocess
import sys

import numpy

clip, raw, width, height, tolerance = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
probe = json.loads(subprocess.run(
    ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
     "stream=nb_read_frames,width,height", "-of", "json", clip], check=True, capture_output=True).stdout)
stream = probe["streams"][0]
print("frames", stream["nb_read_frames"], "size", stream["width"], stream["height"])
picture = numpy.fromfile(raw, dtype=numpy.uint8).reshape(height, width, 3).astype(numpy.int16)
decoded = subprocess.run(
    ["ffmpeg", "-loglevel", "error", "-i", clip, "-vf", f"scale={width}:{height}", "-f", "rawvideo",
     "-pix_fmt", "rgb24", "-"], check=True, capture_output=True).stdout
frames = numpy.frombuffer(decoded, dtype=numpy.uint8).reshape(-1, height, width, 3).astype(numpy.int16)
worst = max(float(numpy.abs(frame - picture).mean()) for frame in frames)
print("worst", round(worst, 2))
sys.exit(0 if worst <= tolerance else 1)
