#!/usr/bin/python3
"""Walks a take file with the independent RIFF reader and prints its form,
its chunk ids in order and whether the source's file name and folder are
inside.
Usage: check_take.py TAKE SOURCE_PATH"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402


def main(path, source):
    data = open(path, "rb").read()
    ids = []

    def walk(start, end):
        for chunk in riffchunks.chunks(data, start, end):
            ids.append(chunk.id)
            if chunk.id in riffchunks.LISTS:
                walk(chunk.body + 4, chunk.body + chunk.size)

    if data[:4] != b"RIFF":
        raise riffchunks.RiffError("no RIFF form")
    walk(12, 8 + int.from_bytes(data[4:8], "little"))
    print("form=%s" % data[8:12].decode("latin-1"))
    print("chunks=%s" % ",".join(ids))
    # The take keeps the source's folder and file name in fields of their own.
    print("name=%d" % (os.path.basename(source).encode() + b"\0" in data))
    print("folder=%d" % (os.path.dirname(source).encode() in data))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
