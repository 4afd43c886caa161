#!/usr/bin/env python3
"""Lists every file of an ISO image by its Rock Ridge path with its size and
SHA-256, a line each, tab-separated; the volume id on the first line."""
import hashlib
import io
import sys

import pycdlib

iso = pycdlib.PyCdlib()
iso.open(sys.argv[1])
print(iso.pvd.volume_identifier.decode().rstrip())
for folder, _, files in iso.walk(rr_path="/"):
    for name in sorted(files):
        path = folder.rstrip("/") + "/" + name
        data = io.BytesIO()
        iso.get_file_from_iso_fp(data, rr_path=path)
        print(f"{path}\t{len(data.getvalue())}\t{hashlib.sha256(data.getvalue()).hexdigest()}")
iso.close()
