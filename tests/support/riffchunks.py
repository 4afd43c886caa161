"""A strict reader of RIFF chunk trees for the python checkers of the tests.

It uses no RIFF library and knows nothing of what the chunks hold: it walks
the chunk headers and refuses a tree whose sizes do not add up. Every fault
raises RiffError (a ValueError) naming the chunk and its byte offset:
  - a chunk header cut short, or a chunk that runs past its parent;
  - an odd-sized chunk whose zero pad byte is missing or not zero;
  - a RIFF or LIST too short to hold its type;
  - a file whose RIFF header or size does not match it.
Generators check as they go, so a fault is reported where the walk meets it.

A checker in another folder imports it with a path computed from its own
location, which works from any working directory:
    sys.dont_write_bytecode = True
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
    import riffchunks
"""
import collections
import struct
import sys

LISTS = ("RIFF", "LIST")


class RiffError(ValueError):
    pass


# id: the four characters; body: offset of the first byte after the header;
# size: the size the header states (the pad byte not counted).
Chunk = collections.namedtuple("Chunk", "id body size")


def chunks(data, start, end):
    """Yields each Chunk that lies between start and end, in order."""
    pos = start
    while pos < end:
        if pos + 8 > end:
            raise RiffError("truncated chunk header at %d" % pos)
        ckid = data[pos:pos + 4].decode("latin-1")
        (size,) = struct.unpack_from("<I", data, pos + 4)
        body = pos + 8
        if body + size > end:
            raise RiffError("chunk %r at %d runs past its parent" % (ckid, pos))
        if ckid in LISTS and size < 4:
            raise RiffError("%s at %d is too short for its type" % (ckid, pos))
        yield Chunk(ckid, body, size)
        pos = body + size
        if size & 1:
            if pos >= end or data[pos] != 0:
                raise RiffError("chunk %r at %d lacks a zero pad byte" % (ckid, body - 8))
            pos += 1


def list_type(data, chunk):
    """The type (form) of a RIFF or LIST chunk."""
    return data[chunk.body:chunk.body + 4].decode("latin-1")


def lists(data, start, end):
    """Yields (type, start, end) of the children of each LIST between start and end."""
    for chunk in chunks(data, start, end):
        if chunk.id == "LIST":
            yield list_type(data, chunk), chunk.body + 4, chunk.body + chunk.size


def walk(data, start, end, descend=(), depth=0):
    """Yields (depth, chunk, type) for the whole tree between start and end,
    each parent before its children. RIFF and LIST chunks have their type
    and are walked into; so are the chunks whose id is in `descend` (chunks
    that hold chunks without a type), whose type is None."""
    for chunk in chunks(data, start, end):
        if chunk.id in LISTS:
            form = list_type(data, chunk)
            yield depth, chunk, form
            yield from walk(data, chunk.body + 4, chunk.body + chunk.size, descend, depth + 1)
        else:
            yield depth, chunk, None
            if chunk.id in descend:
                yield from walk(data, chunk.body, chunk.body + chunk.size, descend, depth + 1)


def riff_body(data, form):
    """Checks that data is one RIFF of the given form filling the file (with
    its zero pad byte) and returns (start, end) of the chunks inside it."""
    if data[0:4] != b"RIFF" or data[8:12] != form.encode("latin-1"):
        raise RiffError("not a RIFF %s file" % form)
    (size,) = struct.unpack_from("<I", data, 4)
    if 8 + size + (size & 1) != len(data):
        raise RiffError("RIFF size %d does not match the file length %d" % (size, len(data)))
    if size & 1 and data[-1] != 0:
        raise RiffError("chunk 'RIFF' at 0 lacks a zero pad byte")
    return 12, 8 + size


def run(check, show_partial=False):
    """Runs check(data, out) on the file named first on the command line.

    check appends the lines to print to out. On success prints them and
    returns 0; on a fault (RiffError, any ValueError, a record too short to
    unpack) prints "error: ..." - after the lines so far with show_partial -
    and returns 1. A checker ends with sys.exit(riffchunks.run(check))."""
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    out = []
    try:
        check(data, out)
    except (ValueError, struct.error) as e:
        if show_partial and out:
            print("\n".join(out))
        print("error: %s" % e)
        return 1
    print("\n".join(out))
    return 0
