#!/usr/bin/env python3
"""Dumps any RIFF file of the program (project container, effect, curve and
description files) without a RIFF library, refusing a tree whose sizes do
not add up.

Usage: dump_riff.py FILE [FORM]
Prints "form=<type>", then one line per chunk in file order:
  <path> size=<n> hex=<the first 64 data bytes in hex>
where <path> is the chain of LIST types above the chunk and its id, joined
by "/" (for example "fran/fafc"); a LIST prints as "<path> LIST". With FORM
the RIFF form type must match. Exits with 1 and "error: ..." on a fault."""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import riffchunks  # noqa: E402


def dump(data, start, end, prefix, out):
    for chunk in riffchunks.chunks(data, start, end):
        if chunk.id in riffchunks.LISTS:
            form = riffchunks.list_type(data, chunk)
            out.append("%s%s LIST" % (prefix, form))
            dump(data, chunk.body + 4, chunk.body + chunk.size, prefix + form + "/", out)
        else:
            body = data[chunk.body:chunk.body + min(chunk.size, 64)]
            out.append("%s%s size=%d hex=%s" % (prefix, chunk.id, chunk.size, body.hex()))


def check(data, out):
    form = data[8:12].decode("latin-1")
    if len(sys.argv) > 2 and form != sys.argv[2]:
        raise ValueError("form %s, not %s" % (form, sys.argv[2]))
    start, end = riffchunks.riff_body(data, form)
    out.append("form=%s" % form)
    dump(data, start, end, "", out)


sys.exit(riffchunks.run(check))
