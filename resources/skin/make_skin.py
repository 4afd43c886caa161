#!/usr/bin/env python3
"""Writes the program's drawn skin into a folder laid out like the
program's Bitmaps folder: both designs of the main window's skin (src/),
the velocity colours, the mixer's skin, the explorer's icons, the album
download dialog's pictures and the recorder bar's pictures. Usage: make_skin.py FOLDER
SURFACE_INI"""

import sys
from pathlib import Path

from PIL import Image

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent / "src"))

import make_album_sync_pictures  # noqa: E402
import make_explorer_icons  # noqa: E402
import make_mixer_skin  # noqa: E402
import make_recorder_bar  # noqa: E402
import render  # noqa: E402


def velocity_map():
    """The velocity colours from blue to red, 128 pixels in one row."""
    picture = Image.new("RGB", (128, 1))
    picture.putdata([((2 * i) % 256, 0, 255 - i) for i in range(128)])
    return picture


def main(folder, surface_ini):
    root = Path(folder)
    render.main(root, surface_ini)
    for suffix in ("", "_skin01"):
        velocity_map().save(root / ("velo_vip_map%s.bmp" % suffix), "BMP")
    make_mixer_skin.main(root / "mixer")
    make_explorer_icons.main(root)
    make_album_sync_pictures.main(root)
    make_recorder_bar.main(root)
    (root / ".stamp").write_text("")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
