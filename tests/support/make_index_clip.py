# Writes a clip whose frames each show their index as a bar code: ten
# columns of equal width, white for a set bit (the highest first), black
# for a clear one. numpy makes the frames, ffmpeg encodes them, each frame
# a key frame. Arguments: path, frame count, width, height, rate.
import subprocess
import sys

import numpy as np

path, count, width, height, rate = sys.argv[1], *map(int, sys.argv[2:6])
frames = np.zeros((count, height, width, 3), dtype=np.uint8)
column = width // 10
for i in range(count):
    for bit in range(10):
        if i & (1 << (9 - bit)):
            frames[i, :, bit * column:(bit + 1) * column] = 255
subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{width}x{height}",
                "-r", str(rate), "-i", "-", "-c:v", "mpeg2video", "-q:v", "1", "-g", "1", path],
               input=frames.tobytes(), check=True)
