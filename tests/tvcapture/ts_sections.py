#!/usr/bin/env python3
"""Prints the PSI/SI sections of chosen PIDs of an MPEG transport stream,
one per line as "<pid> <hex>", each complete section once, in order."""
import sys


def sections(path, pids):
    pending = {}
    seen = set()
    with open(path, 'rb') as f:
        data = f.read()
    for off in range(0, len(data) - 187, 188):
        pkt = data[off:off + 188]
        if pkt[0] != 0x47:
            continue
        pid = (pkt[1] & 0x1F) << 8 | pkt[2]
        if pid not in pids:
            continue
        pusi = pkt[1] & 0x40
        afc = pkt[3] >> 4 & 3
        p = 4
        if afc in (2, 3):
            p += 1 + pkt[4]
        if afc == 2 or p >= 188:
            continue
        payload = pkt[p:]
        if pusi:
            pointer = payload[0]
            buf = pending.get(pid, b'') + payload[1:1 + pointer]
            yield from complete(pid, buf, seen)
            pending[pid] = payload[1 + pointer:]
        elif pid in pending:
            pending[pid] += payload
        buf = pending.get(pid, b'')
        out, rest = split(buf)
        for s in out:
            key = (pid, s)
            if key not in seen:
                seen.add(key)
                yield pid, s
        if pid in pending:
            pending[pid] = rest


def split(buf):
    out = []
    while len(buf) >= 3 and buf[0] != 0xFF:
        length = 3 + ((buf[1] & 0x0F) << 8 | buf[2])
        if len(buf) < length:
            break
        out.append(bytes(buf[:length]))
        buf = buf[length:]
    if buf and buf[0] == 0xFF:
        buf = b''
    return out, buf


def complete(pid, buf, seen):
    out, _ = split(buf)
    for s in out:
        if (pid, s) not in seen:
            seen.add((pid, s))
            yield pid, s


if __name__ == '__main__':
    path = sys.argv[1]
    pids = {int(x, 0) for x in sys.argv[2:]}
    for pid, s in sections(path, pids):
        print(pid, s.hex())
