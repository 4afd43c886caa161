#!/usr/bin/env python3
"""Prints a programme-guide day file: one line per channel ("channel <key>
<name>"), per event ("event <start> <end> <flags> <file> <13 lengths>") and
per text chunk ("text <id> <text>"). The file is one LIST 'eplc'."""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402

RECORD = 336


def check(data, out):
    top = list(riffchunks.chunks(data, 0, len(data)))
    if len(top) != 1 or top[0].id != "LIST" or riffchunks.list_type(data, top[0]) != "eplc":
        raise ValueError("not one LIST eplc")
    for form, start, end in riffchunks.lists(data, top[0].body + 4, top[0].body + top[0].size):
        if form != "cllc":
            raise ValueError("unexpected list %s" % form)
        for chunk in riffchunks.chunks(data, start, end):
            kind = riffchunks.list_type(data, chunk)
            body = chunk.body + 4
            if chunk.id == "RIFF" and kind == "chac":
                key = struct.unpack_from("<i", data, body)[0]
                name = data[body + 4:body + 4 + 256].split(b"\0")[0].decode("utf-8")
                out.append("channel %d %s" % (key & 0xFFFFFFFF, name))
            elif chunk.id == "LIST" and kind == "evlc":
                for sub in riffchunks.chunks(data, body, chunk.body + chunk.size):
                    if sub.id == "RIFF":
                        if riffchunks.list_type(data, sub) != "esdc" or sub.size != 4 + RECORD:
                            raise ValueError("bad event record")
                        r = data[sub.body + 4:sub.body + 4 + RECORD]
                        start_, end_, _v1, flags = struct.unpack_from("<iiII", r, 0)
                        path = r[24:284].split(b"\0")[0].decode("utf-8")
                        lengths = struct.unpack_from("<13i", r, 284)
                        if any(r[284 + 52:]):
                            raise ValueError("record tail not zero")
                        out.append("event %d %d %d %s %s" % (start_, end_, flags, path or "-",
                                                             ",".join(map(str, lengths))))
                    else:
                        text = data[sub.body:sub.body + sub.size]
                        if not text.endswith(b"\0"):
                            raise ValueError("text without its zero")
                        out.append("text %s %s" % (sub.id, text[:-1].decode("utf-8")))
            else:
                raise ValueError("unexpected chunk %s" % chunk.id)


if __name__ == "__main__":
    sys.exit(riffchunks.run(check))
