#!/usr/bin/env python3
"""Programme-guide fixtures, written without the program's parser.

insert TS SID TSID ONID DAY TABLE: writes the EIT schedule (table id TABLE, PID 0x12) of service SID into the
    transport stream TS in place: eight sections of one segment, each with two events of 90 minutes
    from 00:00 UTC of DAY (YYYY-MM-DD), with their CRC_32; the section packets are spread over the file.
    Prints one line per event: "start end title".
events FILE: the events of an event file the program saved, one line each as "start end title".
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


def mjd_bcd(t):
    mjd = (t.date() - datetime.date(1858, 11, 17)).days
    bcd = lambda v: (v // 10) << 4 | v % 10
    return struct.pack(">H", mjd) + bytes([bcd(t.hour), bcd(t.minute), bcd(t.second)])


def section(sid, tsid, onid, number, events, table):
    body = b""
    for event_id, start, title in events:
        name = title.encode("latin-1")
        short = bytes([0x4D, 5 + len(name)]) + b"ita" + bytes([len(name)]) + name + bytes([0])
        body += struct.pack(">H", event_id) + mjd_bcd(start) + bytes([0x01, 0x30, 0x00])
        body += struct.pack(">H", 0x8000 | len(short)) + short
    header = struct.pack(">HBBBHHBB", sid, 0xC1, number, 7, tsid, onid, 7, table)
    length = len(header) + len(body) + 4
    data = bytes([table, 0xF0 | (length >> 8), length & 0xFF]) + header + body
    return data + struct.pack(">I", crc32_mpeg(data))


def packets(sections_data):
    out, counter = [], 0
    for data in sections_data:
        payload = bytes([0]) + data
        first = True
        while payload:
            chunk, payload = payload[:184], payload[184:]
            head = bytes([0x47, (0x40 if first else 0) | 0x00, 0x12, 0x10 | counter])
            out.append(head + chunk + b"\xff" * (184 - len(chunk)))
            counter = (counter + 1) & 15
            first = False
    return out


def insert(path, sid, tsid, onid, day, table):
    midnight = datetime.datetime.strptime(day, "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
    all_events, sections_data = [], []
    for n in range(8):
        events = []
        for k in range(2):
            index = 2 * n + k
            start = midnight + datetime.timedelta(minutes=90 * index)
            title = "Programma %d" % (index + 1)
            events.append((100 + index, start, title))
            all_events.append((int(start.timestamp()), int(start.timestamp()) + 5400, title))
        sections_data.append(section(sid, tsid, onid, n, events, table))
    data = bytearray(open(path, "rb").read())
    eit = packets(sections_data)
    count = len(data) // TS
    # The section packets go in between the stream's, spread so that the table comes several times.
    step = max(1, count // (len(eit) * 4))
    out = bytearray()
    e = 0
    for i in range(count):
        out += data[i * TS:(i + 1) * TS]
        if i % step == 0:
            out += eit[e % len(eit)]
            e += 1
    open(path, "wb").write(out)
    for start, end, title in all_events:
        print("%d %d %s" % (start, end, title))


def read_text(data, at):
    n = data[at]
    at += 1
    if n == 0xFF:
        n = struct.unpack_from("<H", data, at)[0]
        at += 2
    return data[at:at + n].decode("utf-8"), at + n


def events(path):
    data = open(path, "rb").read()
    version, count = struct.unpack_from("<HI", data, 0)
    at = 6
    for _ in range(count):
        title, at = read_text(data, at)
        _, at = read_text(data, at)
        start, end = struct.unpack_from("<ii", data, at)
        at += 8 + (4 if version > 1 else 0)
        print("%d %d %s" % (start, end, title))


if __name__ == "__main__":
    if sys.argv[1] == "insert":
        insert(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), sys.argv[6], int(sys.argv[7], 0))
    else:
        events(sys.argv[2])
