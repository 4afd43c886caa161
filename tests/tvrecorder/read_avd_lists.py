# Prints the commercial analysis (LIST fran) and the programme block (LIST
# epgi) of a video description file, read with the strict RIFF walker:
#   fran.head=<threshold> <parameter> <letterboxed> <offset>
#   fran.event=<type> <frame>           one per event
#   fran.black=<start> <end> <flags>    one per black range
#   epgi.chunks=<ids in file order>
#   epgi.<id>=<text>                    one per text chunk
#   epgi.eidt.size=<bytes>, epgi.eidt=<six values>
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import riffchunks  # noqa: E402


def check(data, out):
    start, end = riffchunks.riff_body(data, "QOWA")
    for form, first, last in riffchunks.lists(data, start, end):
        if form == "fran":
            for c in riffchunks.chunks(data, first, last):
                if c.id == "faio":
                    threshold, parameter, letterboxed, offset = struct.unpack_from("<fiii", data, c.body)
                    out.append("fran.head=%g %d %d %d" % (threshold, parameter, letterboxed, offset))
                elif c.id == "fafc":
                    out.append("fran.event=%d %d" % struct.unpack_from("<ii", data, c.body))
                elif c.id == "fabf":
                    out.append("fran.black=%d %d %d" % struct.unpack_from("<iii", data, c.body))
        elif form == "epgi":
            ids = []
            for c in riffchunks.chunks(data, first, last):
                ids.append(c.id)
                body = data[c.body:c.body + c.size]
                if c.id == "eidt":
                    out.append("epgi.eidt.size=%d" % c.size)
                    out.append("epgi.eidt=%s" % " ".join(str(v) for v in struct.unpack_from("<6i", body)))
                else:
                    out.append("epgi.%s=%s" % (c.id, body.rstrip(b"\0").decode("utf-8")))
            out.append("epgi.chunks=%s" % " ".join(ids))


sys.exit(riffchunks.run(check))
