#!/usr/bin/env python3
"""Checks Base64 texts against python's base64 module: each line of the
file holds the bytes in hex, a blank and the text the program made. Prints
every line that differs; exit status 1 when one does."""

import base64
import sys

bad = 0
with open(sys.argv[1], encoding="ascii") as f:
    for number, line in enumerate(f, 1):
        data_hex, _, text = line.rstrip("\n").partition(" ")
        expected = base64.b64encode(bytes.fromhex(data_hex)).decode("ascii")
        if text != expected:
            bad += 1
            print(f"line {number}: {text!r} != {expected!r}")
sys.exit(1 if bad else 0)
