"""Prints a channel map file ("devicemanager.dat") one line per record.

The file is three top-level chunks: RIFF 'dmhd' with the 16-bit version,
LIST 'chhd' with a 32-bit count and one RIFF 'chnl' per entry (five int32
fields, a 260-byte name, four int32 links, a nested RIFF 'PDAT' holding
int32 0, int32 4 and the tuning value) and LIST 'dehd' with a 32-bit count
and one RIFF 'devc' of 2008 bytes per settings record. Anything else is an
error."""
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402

ENTRY_FIELDS = struct.Struct("<5i260s4i")
SETTINGS_SIZE = 2008


def text(raw):
    return raw.split(b"\0", 1)[0].decode("latin-1")


def records(data, chunk, form):
    """The bodies (start, end) after the 32-bit count of a LIST, checked against the count."""
    start, end = chunk.body + 4, chunk.body + chunk.size
    (count,) = struct.unpack_from("<I", data, start)
    found = []
    for child in riffchunks.chunks(data, start + 4, end):
        if child.id != "RIFF" or riffchunks.list_type(data, child) != form:
            raise ValueError("%s holds a %s chunk" % (form, child.id))
        found.append((child.body + 4, child.body + child.size))
    if len(found) != count:
        raise ValueError("%d %s records for a count of %d" % (len(found), form, count))
    return found


def entry_line(data, start, end):
    fields = ENTRY_FIELDS.unpack_from(data, start)
    settings, number, kind, flags, logo, name = fields[:6]
    links = ",".join(str(v) for v in fields[6:])
    inner = list(riffchunks.chunks(data, start + ENTRY_FIELDS.size, end))
    if len(inner) != 1 or inner[0].id != "RIFF" or riffchunks.list_type(data, inner[0]) != "PDAT":
        raise ValueError("chnl without one PDAT")
    if inner[0].size != 16:
        raise ValueError("PDAT of %d bytes" % inner[0].size)
    zero, length, tuning = struct.unpack_from("<3i", data, inner[0].body + 4)
    if (zero, length) != (0, 4):
        raise ValueError("PDAT starts %d %d" % (zero, length))
    return "entry type=%d flags=0x%x settings=%d number=%d logo=%d name=%s links=%s tuning=%d" % (
        kind, flags, settings, number, logo, text(name), links, tuning)


def device_line(data, start, end):
    if end - start != SETTINGS_SIZE:
        raise ValueError("devc of %d bytes" % (end - start))
    (device_id,) = struct.unpack_from("<i", data, start)
    video = text(data[start + 4:start + 264])
    description = text(data[start + 524:start + 1548])
    (flags,) = struct.unpack_from("<I", data, start + 1704)
    channel_file = text(data[start + 1708:start + 1968])
    return "device id=%d video=%s description=%s flags=0x%x file=%s" % (
        device_id, video, description, flags, os.path.basename(channel_file.replace("\\", "/")))


def check(data, out):
    top = list(riffchunks.chunks(data, 0, len(data)))
    kinds = [(c.id, riffchunks.list_type(data, c)) for c in top]
    if kinds != [("RIFF", "dmhd"), ("LIST", "chhd"), ("LIST", "dehd")]:
        raise ValueError("top-level chunks %r" % kinds)
    if top[0].size != 6:
        raise ValueError("dmhd of %d bytes" % top[0].size)
    (version,) = struct.unpack_from("<H", data, top[0].body + 4)
    out.append("version %d" % version)
    for start, end in records(data, top[1], "chnl"):
        out.append(entry_line(data, start, end))
    for start, end in records(data, top[2], "devc"):
        out.append(device_line(data, start, end))


if __name__ == "__main__":
    sys.exit(riffchunks.run(check))
