"""The pictures of the large-image benchmark and PIL making their thumbnails.
  make FOLDER COUNT    writes COUNT JPEG pictures of 640x480 (PIL), each
                       different: soft colour fields with grain
  time FOLDER ROUNDS   makes the 48x36 thumbnail of every .jpg of FOLDER
                       (the picture fitted and centred on magenta) ROUNDS
                       times after one pass that warms caches, and prints
                       the CPU seconds of the fastest pass"""
import os
import sys
import time

import numpy
from PIL import Image

SIZE = (48, 36)
GROUND = (255, 0, 255)


def thumbnail(path):
    with Image.open(path) as picture:
        picture.thumbnail(SIZE)
        canvas = Image.new("RGB", SIZE, GROUND)
        canvas.paste(picture.convert("RGB"), ((SIZE[0] - picture.width) // 2, (SIZE[1] - picture.height) // 2))
        return canvas


if sys.argv[1] == "make":
    folder, count = sys.argv[2], int(sys.argv[3])
    random = numpy.random.default_rng(1000)
    y, x = numpy.mgrid[0:480, 0:640].astype(numpy.float32)
    for i in range(count):
        a, b, c = random.uniform(0.002, 0.02, 3)
        phase = random.uniform(0, 6.3, 3)
        fields = [127 + 100 * numpy.sin(a * x + b * y + p) * numpy.cos(c * y + p) for p in phase]
        picture = numpy.stack(fields, axis=2).astype(numpy.int16) + random.integers(-10, 10, (480, 640, 3), numpy.int16)
        Image.fromarray(picture.clip(0, 255).astype(numpy.uint8)).save(f"{folder}/photo{i:04d}.jpg", quality=90)
elif sys.argv[1] == "time":
    folder, rounds = sys.argv[2], int(sys.argv[3])
    paths = sorted(os.path.join(folder, name) for name in os.listdir(folder) if name.endswith(".jpg"))
    best = 1e9
    for round in range(rounds + 1):
        start = time.process_time()
        for path in paths:
            thumbnail(path)
        if round:
            best = min(best, time.process_time() - start)
    print(f"{best:.6f} {len(paths)}")
