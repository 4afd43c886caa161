"""Sources of the Media Pool's large images, and their comparison (PIL, numpy).
  make FOLDER               writes gradient.jpg and pattern.png (320x240, PIL)
                            and clip.avi, two seconds of pattern.png (ffmpeg)
  compare SOURCE PPM        scales SOURCE to the 48x36 of PPM and prints the
                            mean absolute difference of their channels (0-255);
                            exits 1 when it is 8 or more"""
import subprocess
import sys

import numpy
from PIL import Image

if sys.argv[1] == "make":
    folder = sys.argv[2]
    x = numpy.linspace(0, 255, 320)[None, :].repeat(240, 0)
    y = numpy.linspace(0, 255, 240)[:, None].repeat(320, 1)
    gradient = numpy.stack([x, y, 255 - x], axis=2).astype(numpy.uint8)
    Image.fromarray(gradient).save(folder + "/gradient.jpg", quality=95)
    # Four wide quarters of plain colours with a soft edge between them.
    pattern = numpy.zeros((240, 320, 3), numpy.uint8)
    pattern[:120, :160] = (220, 40, 40)
    pattern[:120, 160:] = (40, 180, 60)
    pattern[120:, :160] = (40, 60, 200)
    pattern[120:, 160:] = (230, 210, 50)
    Image.fromarray(pattern).save(folder + "/pattern.png")
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-loop", "1", "-i", folder + "/pattern.png", "-t", "2", "-r", "25",
                    "-c:v", "mpeg4", "-q:v", "2", folder + "/clip.avi"], check=True)
elif sys.argv[1] == "compare":
    shown = numpy.asarray(Image.open(sys.argv[3]).convert("RGB"), dtype=float)
    height, width = shown.shape[:2]
    source = Image.open(sys.argv[2]).convert("RGB").resize((width, height), Image.BILINEAR)
    difference = numpy.abs(numpy.asarray(source, dtype=float) - shown).mean()
    print(f"{difference:.2f}")
    sys.exit(0 if difference < 8 else 1)
