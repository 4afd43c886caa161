"""Prints the media files a movie project uses: one "media=<path>" line per
'file' record of its LIST phys chunks (folder at byte 1520, name at 1780)."""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402


def text(data, start, size):
    raw = data[start:start + size]
    return raw.split(b"\0", 1)[0].decode("utf-8", "replace")


def check(data, out):
    start, end = riffchunks.riff_body(data, "QOWA")
    for kind, first, last in riffchunks.lists(data, start, end):
        if kind != "phys":
            continue
        for chunk in riffchunks.chunks(data, first, last):
            if chunk.id != "file":
                continue
            if chunk.size < 2036:
                raise ValueError("file record of %d bytes" % chunk.size)
            body = chunk.body
            folder = text(data, body + 1520, 260)
            name = text(data, body + 1780, 256)
            out.append("media=" + os.path.join(folder, name))


sys.exit(riffchunks.run(check))
