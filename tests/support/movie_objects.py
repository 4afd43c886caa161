#!/usr/bin/env python3
"""Lists the objects of a saved movie without the program's reader.

Usage: movie_objects.py MOVIE
Prints one line per object record ("objc" chunk) in file order:
  <track> <start> <end> <flags> <fade in> <fade out> <volume> <name>
the track counted from 0 in the order of the "trck" lists (the master
track's object, in its "mtrc" list, is the movie's own and left out), start and end in
the movie's samples, flags the object's first flag word in hex, the fades'
lengths in samples, the volume 65535 at full. Exits with
1 and "error: ..." when the chunk tree does not add up.
"""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import riffchunks  # noqa: E402


def walk(data, start, end, track, out):
    for chunk in riffchunks.chunks(data, start, end):
        if chunk.id in riffchunks.LISTS:
            kind = riffchunks.list_type(data, chunk)
            if kind == "mtrc":
                continue
            if kind == "trck":
                track[0] += 1
            walk(data, chunk.body + 4, chunk.body + chunk.size, track, out)
        elif chunk.id == "objc" and chunk.size >= 152:
            body = data[chunk.body:chunk.body + chunk.size]
            begin, finish = struct.unpack_from("<qq", body, 16)
            (flags,) = struct.unpack_from("<I", body, 48)
            fade_in, fade_out = struct.unpack_from("<qq", body, 72)
            (volume,) = struct.unpack_from("<I", body, 88)
            name = body[120:152].split(b"\0")[0].decode("latin-1")
            out.append("%d %d %d %x %d %d %d %s" % (track[0], begin, finish, flags, fade_in, fade_out, volume, name))


def main():
    data = open(sys.argv[1], "rb").read()
    out = []
    try:
        walk(data, 0, len(data), [-1], out)
    except riffchunks.RiffError as fault:
        print("error: %s" % fault)
        return 1
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
