"""Lists the chunks of a disc project file (.MFI) by their path, and the
disc-maker module's text inside DPIN (its 32-bit length, then the text)."""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402


def check(data, out):
    start, end = riffchunks.riff_body(data, "QOWA")
    path = []
    for depth, ck, form in riffchunks.walk(data, start, end):
        del path[depth:]
        path.append(form if form else ck.id)
        out.append("/".join(p for p in path if p != "LIST"))
        if ck.id == "DPIN":
            (length,) = struct.unpack_from("<I", data, ck.body)
            if 4 + length > ck.size:
                raise ValueError("DPIN text of %d bytes in %d" % (length, ck.size))
            out.extend(data[ck.body + 4:ck.body + 4 + length].decode("utf-8").splitlines())


if __name__ == "__main__":
    sys.exit(riffchunks.run(check))
