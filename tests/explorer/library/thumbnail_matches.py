"""Compares a thumbnail (raw RGB rows, top first) with the first frame of its
clip (or the frame at the seconds given after the size) as ffmpeg decodes
it at the same size; prints the mean difference and exits 0 when it lies
within the tolerance."""
import subprocess
import sys

import numpy

clip, raw, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
at = sys.argv[5] if len(sys.argv) > 5 else "0"
frame = subprocess.run(
    ["ffmpeg", "-loglevel", "error", "-ss", at, "-i", clip, "-frames:v", "1", "-vf", f"scale={width}:{height}",
     "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], check=True, capture_output=True).stdout
expected = numpy.frombuffer(frame, numpy.uint8).astype(float)
shown = numpy.fromfile(raw, numpy.uint8).astype(float)
difference = numpy.abs(expected - shown).mean() if expected.size == shown.size else 255.0
print(difference)
sys.exit(0 if difference < 12 else 1)
