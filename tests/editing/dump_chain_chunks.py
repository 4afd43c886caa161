"""Prints the plug-in chain chunks of a project file, read without the program.

Walks the RIFF tree with the strict reader and, for every tdrx, nodx, mdrx,
q1dx and q2dx chunk, checks the chain stream: the start marker, a header of
12 bytes, records whose length is 56 bytes more than their settings, and
the end marker. Prints one line per chain and one per plug-in:
  <list path>/<chunk> flags=<n> plugins=<n>
    plugin <class id> state=<n> settings=<bytes> values=<floats of the settings>
"""
import os
import struct
import sys
import uuid

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402

START = uuid.UUID("13A31AC0-2B0A-11D3-9A35-AAFBE3AD7A1A").bytes_le
END = uuid.UUID("5FC5E9C0-683F-11D2-9A34-E53AE9126B0A").bytes_le
CHAINS = ("tdrx", "nodx", "mdrx", "q1dx", "q2dx")


def chain(data, start, end, out, where):
    if data[start:start + 16] != START:
        raise ValueError("%s does not start with the chain marker" % where)
    header, flags, _, _ = struct.unpack_from("<4I", data, start + 16)
    if header != 12:
        raise ValueError("%s has a header of %d bytes" % (where, header))
    pos = start + 32
    lines = []
    while data[pos:pos + 16] != END:
        if pos + 76 > end:
            raise ValueError("%s: record at %d cut short" % (where, pos))
        clsid = uuid.UUID(bytes_le=bytes(data[pos:pos + 16]))
        (length,) = struct.unpack_from("<I", data, pos + 16)
        (state,) = struct.unpack_from("<I", data, pos + 64)
        (size,) = struct.unpack_from("<Q", data, pos + 68)
        if length != size + 56 or pos + 76 + size > end:
            raise ValueError("%s: record length %d for %d settings bytes" % (where, length, size))
        settings = data[pos + 76:pos + 76 + size]
        values = struct.unpack_from("<%df" % ((size - 4) // 4), settings, 4) if size >= 4 else ()
        lines.append("  plugin {%s} state=%d settings=%d values=%s"
                     % (str(clsid).upper(), state, size, ",".join("%g" % v for v in values)))
        pos += 76 + size
    if pos + 16 > end:
        raise ValueError("%s lacks the end marker" % where)
    out.append("%s flags=%d plugins=%d" % (where, flags, len(lines)))
    out.extend(lines)


def check(data, out):
    start, end = riffchunks.riff_body(data, "QOWA")
    path = []
    for depth, ck, form in riffchunks.walk(data, start, end):
        del path[depth:]
        path.append(form if form else ck.id)
        if ck.id in CHAINS:
            chain(data, ck.body, ck.body + ck.size, out, "/".join(p for p in path if p != "LIST"))


if __name__ == "__main__":
    sys.exit(riffchunks.run(check))
