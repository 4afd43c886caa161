"""What the recorder windows' picture scripts share: each draws one sheet per
file name from its faces and saves it into the skin's vcr folder, FOLDER of
the command line or the skin folder beside the scripts."""

import sys
from pathlib import Path


def save_sheets(faces_by_name, sheet):
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent
    out = folder / "zqgui.4.0" / "vcr"
    out.mkdir(parents=True, exist_ok=True)
    for name, faces in faces_by_name.items():
        sheet(faces).save(out / name)
