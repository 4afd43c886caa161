"""Prints, as hex, the blob of a settings chunk of a RIFF file: the chunk read
with python's chunk module, its text decoded with base64 (no program code)."""
import base64
import sys
import warnings

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import chunk

path, wanted = sys.argv[1], sys.argv[2].encode("ascii")
with open(path, "rb") as f:
    form = chunk.Chunk(f, bigendian=False)
    if form.getname() != b"RIFF":
        sys.exit("not a RIFF file")
    form.read(4)  # the form type
    while True:
        try:
            sub = chunk.Chunk(form, bigendian=False)
        except EOFError:
            sys.exit("chunk not found")
        if sub.getname() == wanted:
            text = sub.read().rstrip(b"\0")
            print(base64.b64decode(text, validate=True).hex())
            break
        sub.skip()
