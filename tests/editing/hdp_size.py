#!/usr/bin/env python3
"""Prints the sample count a sample project file's SHDP header gives.

usage: hdp_size.py HDP"""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402


def find(data, start, end):
    for chunk in riffchunks.chunks(data, start, end):
        if chunk.id in riffchunks.LISTS:
            found = find(data, chunk.body + 4, chunk.body + chunk.size)
            if found is not None:
                return found
        elif chunk.id == "SHDP":
            return struct.unpack_from("<q", data, chunk.body)[0]
    return None


data = open(sys.argv[1], "rb").read()
size = find(data, 0, len(data))
if size is None:
    sys.exit("no SHDP chunk")
print(size)
