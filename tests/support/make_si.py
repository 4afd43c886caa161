#!/usr/bin/env python3
"""Service-information sections written into a transport-stream file in place,
without the program's parser, each with its CRC_32; the packets of each
command are spread over the file so that its tables come several times.

schedule TS SID TSID ONID DAY TABLE: the EIT schedule (table id TABLE, PID 0x12) of service SID: eight sections
    of one segment, each with two events of 90 minutes from 00:00 UTC of DAY (YYYY-MM-DD).
present TS SID TSID ONID START TABLE: the EIT present/following table (table id TABLE: 0x4E, or 0x4F for
    another transport stream's; PID 0x12) of service SID: section 0 an event of an hour from START (UTC
    seconds), section 1 the hour after it.
    Both print one line per event: "start end title" (UTC seconds).
tot TS UTC: a time offset table (PID 0x14) at UTC seconds with a local time offset descriptor for "ITA" (+01:00,
    +02:00 from the time of change a day later); prints "tot UTC".
nit TS NID NAME: the network information table of the actual network (0x40, PID 0x10) with its network name
    descriptor and no transport streams; prints "network NID NAME".
"""
import datetime
import struct
import sys

TS = 188


def crc32_mpeg(data):
    crc = 0xFFFFFFFF
    for byte in data:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
            crc &= 0xFFFFFFFF
    return crc


def bcd(v):
    return (v // 10) << 4 | v % 10


def mjd_bcd(t):
    mjd = (t.date() - datetime.date(1858, 11, 17)).days
    return struct.pack(">H", mjd) + bytes([bcd(t.hour), bcd(t.minute), bcd(t.second)])


def utc(seconds):
    return datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc)


def with_crc(data):
    return data + struct.pack(">I", crc32_mpeg(data))


def eit_section(sid, tsid, onid, number, last, events, table):
    """events: (event id, start datetime, seconds, title)."""
    body = b""
    for event_id, start, seconds, title in events:
        name = title.encode("latin-1")
        short = bytes([0x4D, 5 + len(name)]) + b"ita" + bytes([len(name)]) + name + bytes([0])
        duration = bytes([bcd(seconds // 3600), bcd(seconds // 60 % 60), bcd(seconds % 60)])
        body += struct.pack(">H", event_id) + mjd_bcd(start) + duration
        body += struct.pack(">H", 0x8000 | len(short)) + short
    header = struct.pack(">HBBBHHBB", sid, 0xC1, number, last, tsid, onid, last, table)
    length = len(header) + len(body) + 4
    return with_crc(bytes([table, 0xF0 | (length >> 8), length & 0xFF]) + header + body)


def packets(sections_data, pid):
    out, counter = [], 0
    for data in sections_data:
        payload = bytes([0]) + data
        first = True
        while payload:
            chunk, payload = payload[:184], payload[184:]
            head = bytes([0x47, (0x40 if first else 0) | pid >> 8, pid & 0xFF, 0x10 | counter])
            out.append(head + chunk + b"\xff" * (184 - len(chunk)))
            counter = (counter + 1) & 15
            first = False
    return out


def insert(path, sections_data, pid):
    data = bytearray(open(path, "rb").read())
    added = packets(sections_data, pid)
    count = len(data) // TS
    step = max(1, count // (len(added) * 4))
    out = bytearray()
    e = 0
    for i in range(count):
        out += data[i * TS:(i + 1) * TS]
        if i % step == 0:
            out += added[e % len(added)]
            e += 1
    open(path, "wb").write(out)


def print_events(events):
    for _, start, seconds, title in events:
        print("%d %d %s" % (int(start.timestamp()), int(start.timestamp()) + seconds, title))


def schedule(path, sid, tsid, onid, day, table):
    midnight = datetime.datetime.strptime(day, "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
    sections_data, all_events = [], []
    for n in range(8):
        events = []
        for k in range(2):
            index = 2 * n + k
            events.append((100 + index, midnight + datetime.timedelta(minutes=90 * index), 5400,
                           "Programma %d" % (index + 1)))
        sections_data.append(eit_section(sid, tsid, onid, n, 7, events, table))
        all_events += events
    insert(path, sections_data, 0x12)
    print_events(all_events)


def present(path, sid, tsid, onid, start, table):
    events = [(200, utc(start), 3600, "In onda"), (201, utc(start + 3600), 3600, "A seguire")]
    insert(path, [eit_section(sid, tsid, onid, n, 1, [events[n]], table) for n in range(2)], 0x12)
    print_events(events)


def tot(path, seconds):
    change = utc(seconds + 86400)
    offset = b"ITA" + bytes([0 << 2 | 0x02]) + bytes([0x01, 0x00]) + mjd_bcd(change) + bytes([0x02, 0x00])
    descriptors = bytes([0x58, len(offset)]) + offset
    body = mjd_bcd(utc(seconds)) + struct.pack(">H", 0xF000 | len(descriptors)) + descriptors
    length = len(body) + 4
    insert(path, [with_crc(bytes([0x73, 0x70 | (length >> 8), length & 0xFF]) + body)], 0x14)
    print("tot %d" % seconds)


def nit(path, nid, name):
    text = name.encode("latin-1")
    descriptors = bytes([0x40, len(text)]) + text
    body = struct.pack(">HBBB", nid, 0xC1, 0, 0) + struct.pack(">H", 0xF000 | len(descriptors)) + descriptors
    body += struct.pack(">H", 0xF000)  # no transport streams
    length = len(body) + 4
    insert(path, [with_crc(bytes([0x40, 0xF0 | (length >> 8), length & 0xFF]) + body)], 0x10)
    print("network %d %s" % (nid, name))


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    if command == "schedule":
        schedule(args[0], int(args[1]), int(args[2]), int(args[3]), args[4], int(args[5], 0))
    elif command == "present":
        present(args[0], int(args[1]), int(args[2]), int(args[3]), int(args[4]), int(args[5], 0))
    elif command == "tot":
        tot(args[0], int(args[1]))
    else:
        nit(args[0], int(args[1]), args[2])
