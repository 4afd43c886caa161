#!/usr/bin/env python3
"""Walks a RIFF file without any RIFF library and prints its chunk tree.

One line per chunk: indentation by depth, the id, the size and, for RIFF and
LIST, the form type. Exits with 1 and a message when a size runs past its
parent, a pad byte is missing or not zero, or bytes are left over."""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
import riffchunks  # noqa: E402


def check(data, out):
    for depth, chunk, form in riffchunks.walk(data, 0, len(data)):
        line = "%s%s %d" % ("  " * depth, chunk.id, chunk.size)
        out.append(line if form is None else "%s %s" % (line, form))


if __name__ == "__main__":
    sys.exit(riffchunks.run(check))
