#!/usr/bin/env python3
"""Draws the program settings' tab and button faces from the skin's design
into a skin folder (by default the shipped one, whose zqgui.4.0 folder
keeps them beside the layouts that use them). The settings keep the light
dialog face of every dialog in both designs, whose plain controls draw
dark text, so their faces come from the light design.
Usage: make_settings_pictures.py [FOLDER]"""

import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent / "src"))

import render  # noqa: E402


def main(folder):
    out = Path(folder)
    work = out / ".work-settings"
    work.mkdir(parents=True, exist_ok=True)
    render.settings_pictures(0, out, work)
    for f in work.iterdir():
        f.unlink()
    work.rmdir()


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent)
