# Compares the monitor's picture, as the screen shows it (raw RGB24 of
# width x height), with ffmpeg's own decode of the same frame of the clip,
# scaled into the same fitted rectangle. Prints the mean absolute difference
# inside the rectangle and the brightest level outside it (the bars).
import subprocess
import sys

import numpy as np

shown_path, width, height, clip, frame, left, top, w, h = sys.argv[1:10]
width, height, frame, left, top, w, h = map(int, (width, height, frame, left, top, w, h))
shown = np.fromfile(shown_path, dtype=np.uint8).reshape(height, width, 3).astype(np.int32)
decoded = subprocess.run(
    ["ffmpeg", "-v", "error", "-i", clip, "-vf", f"select=eq(n\\,{frame}),scale={w}:{h}", "-frames:v", "1",
     "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
    check=True, capture_output=True).stdout
reference = np.frombuffer(decoded, dtype=np.uint8).reshape(h, w, 3).astype(np.int32)
inside = shown[top:top + h, left:left + w]
bars = np.ones((height, width), dtype=bool)
bars[top:top + h, left:left + w] = False
print(f"{np.abs(inside - reference).mean():.3f} {int(shown[bars].max()) if bars.any() else 0}")
