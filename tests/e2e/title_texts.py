#!/usr/bin/env python3
"""Lists the title texts of a saved movie without the program's reader.

Usage: title_texts.py MOVIE
Prints one line per title text ("ttxt" chunk) in file order:
  <track> <name> | <text>
the track counted from 0 in the order of the "trck" lists, the name of the
object record ("objc") before it, and the text's characters without its
formats. Exits with 1 and "error: ..." when the chunk tree does not add up.
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402


def plain(form):
    """The characters of the program's rich text form: after the header
    "TEVRICH 1", format lines "F ...", paragraph lines "P ..." and runs
    "R <format> <bytes>", each followed by its bytes of text and a newline.
    Any other text is given back as it is."""
    if not form.startswith("TEVRICH 1\n"):
        return form.rstrip("\0")
    text, pos = [], len("TEVRICH 1\n")
    while pos < len(form):
        end = form.find("\n", pos)
        line = form[pos:] if end < 0 else form[pos:end]
        pos = len(form) if end < 0 else end + 1
        if line.startswith("R "):
            length = int(line.split()[2])
            text.append(form[pos:pos + length])
            pos += length + 1
    return "".join(text)


def walk(data, start, end, state, out):
    for chunk in riffchunks.chunks(data, start, end):
        if chunk.id in riffchunks.LISTS:
            if riffchunks.list_type(data, chunk) == "trck":
                state["track"] += 1
            walk(data, chunk.body + 4, chunk.body + chunk.size, state, out)
        elif chunk.id == "objc" and chunk.size >= 152:
            state["name"] = data[chunk.body + 120:chunk.body + 152].split(b"\0")[0].decode("latin-1")
        elif chunk.id == "ttxt":
            text = data[chunk.body:chunk.body + chunk.size].decode("latin-1")
            out.append("%d %s | %s" % (state["track"], state["name"], plain(text)))


def main():
    data = open(sys.argv[1], "rb").read()
    out = []
    try:
        walk(data, 0, len(data), {"track": -1, "name": ""}, out)
    except riffchunks.RiffError as fault:
        print("error: %s" % fault)
        return 1
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
