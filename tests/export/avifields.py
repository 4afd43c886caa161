"""Prints the field count of an AVI's video properties chunk ('vprp'),
walked strictly with riffchunks, and the first valid line of each field:
"2 1 0" is bottom field first."""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402


def check(data, out):
    start, end = riffchunks.riff_body(data, "AVI ")
    found = [c for _, c, _ in riffchunks.walk(data, start, end) if c.id == "vprp"]
    if len(found) != 1:
        raise ValueError("%d vprp chunks" % len(found))
    body = found[0].body
    (fields,) = struct.unpack_from("<I", data, body + 32)
    # Each field record holds eight words; the last is its first valid line.
    starts = [struct.unpack_from("<I", data, body + 36 + 32 * k + 28)[0] for k in range(fields)]
    out.append(" ".join(str(v) for v in [fields] + starts))


sys.exit(riffchunks.run(check))
