#!/usr/bin/env python3
"""Reads and writes channel update files with the struct module alone.

read FILE: one line per record, "kind net | old: freq sr provider/name sid pmt streams | new: ..."
           (a half that is not used shows "-"); a broken file exits 2.
write FILE JSON: the records of the JSON list, each {"kind", "net", "old", "new"} with halves
           {"freq", "sr", "kind", "provider", "name", "sid", "pmt", "streams": [[kind, type, pmt, pid, sid, tag]]};
           "cut": n drops the last n bytes.
"""
import json
import struct
import sys

HALF_TUNING = struct.Struct("<12i i 8i H 10i")
HALF_FIXED = struct.Struct("<4i")


def text(data, at):
    n = data[at]
    at += 1
    if n == 0xFF:
        n = struct.unpack_from("<H", data, at)[0]
        at += 2
        if n == 0xFFFF:
            n = struct.unpack_from("<I", data, at)[0]
            at += 4
    if at + n > len(data):
        raise ValueError("text past the end")
    return data[at:at + n].decode("latin-1"), at + n


def read_half(data, at):
    tuning = HALF_TUNING.unpack_from(data, at)
    at += HALF_TUNING.size
    at += HALF_FIXED.size
    provider, at = text(data, at)
    name, at = text(data, at)
    audio, video, pmt, sid, count = struct.unpack_from("<HHiii", data, at)
    at += 16
    if count < 0 or at + 21 * count > len(data):
        raise ValueError("streams past the end")
    at += 21 * count
    half = {"kind": tuning[0], "freq": tuning[1], "sr": tuning[7], "provider": provider, "name": name,
            "sid": sid, "pmt": pmt, "streams": count}
    return half, at


def show(half, used):
    if not used:
        return "-"
    return "%(freq)d %(sr)d %(provider)s/%(name)s %(sid)d %(pmt)d %(streams)d" % half


def read(path):
    data = open(path, "rb").read()
    signature, at = text(data, 0)
    version = struct.unpack_from("<H", data, at)[0]
    at += 2
    if signature != "ZQUpdate":
        sys.exit(2)
    print("version %d" % version)
    while at < len(data):
        net, kind = data[at], data[at + 1]
        start = at
        at += 2
        old, at = read_half(data, at)
        new, at = read_half(data, at)
        n = struct.unpack_from("<H", data, at)[0]
        at += 2 + n
        if at > len(data):
            sys.exit(2)
        print("%d %d | old: %s | new: %s | bytes %d" % (kind, net, show(old, kind != 1), show(new, kind != 2),
                                                        at - start))


def pack_text(value):
    raw = value.encode("latin-1")
    return bytes([len(raw)]) + raw


def pack_half(half):
    words = [0] * 32
    words[0] = half.get("kind", 3)
    words[1] = half.get("freq", 0)
    words[7] = half.get("sr", 0)
    out = HALF_TUNING.pack(*words)
    out += HALF_FIXED.pack(half.get("scrambled", 0), 1, 1, 0)
    out += pack_text(half.get("provider", "")) + pack_text(half.get("name", ""))
    streams = half.get("streams", [])
    out += struct.pack("<HHiii", half.get("audio", 0), half.get("video", 0), half.get("pmt", 0), half.get("sid", 0),
                       len(streams))
    for s in streams:
        out += struct.pack("<5iB", *s)
    return out


def write(path, records_json):
    records = json.loads(records_json)
    out = pack_text("ZQUpdate") + struct.pack("<H", 0x104)
    cut = 0
    for r in records:
        if "cut" in r:
            cut = r["cut"]
            continue
        out += bytes([r["net"], r["kind"]]) + pack_half(r.get("old", {})) + pack_half(r.get("new", {}))
        out += struct.pack("<H", 0)
    open(path, "wb").write(out[:len(out) - cut] if cut else out)


if __name__ == "__main__":
    if sys.argv[1] == "read":
        try:
            read(sys.argv[2])
        except (ValueError, struct.error, IndexError):
            sys.exit(2)
    else:
        write(sys.argv[2], sys.argv[3])
