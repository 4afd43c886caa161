#!/usr/bin/env python3
"""An independent reader of the program's archive files: the programme-guide
event files ("events") and the digital channel databases ("channels").
Prints one line per record, tab-separated; exits 1 on a damaged file."""
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise EOFError('short file at %d' % self.pos)
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack('<H', self.take(2))[0]

    def i32(self):
        return struct.unpack('<i', self.take(4))[0]

    def u32(self):
        return struct.unpack('<I', self.take(4))[0]

    def string(self):
        n = self.u8()
        if n == 0xFF:
            n = self.u16()
            if n == 0xFFFF:
                n = self.u32()
        return self.take(n).decode('utf-8', 'replace')


def events(r):
    version, count = r.u16(), r.u32()
    print('version\t%d\tcount\t%d' % (version, count))
    for _ in range(count):
        title, text = r.string(), r.string()
        start, end = r.i32(), r.i32()
        flags = r.u32() if version > 1 else 0
        print('%s\t%s\t%d\t%d\t%d' % (title, text, start, end, flags))
    print('reference\t%d' % r.i32())


def channels(r):
    tag, version = r.string(), r.u16()
    print('tag\t%s\tversion\t%d' % (tag, version))
    for t in range(r.u32()):
        words = [r.i32() for _ in range(12)] + [r.i32() & 0xFF] + [r.i32() for _ in range(8)]
        words += [r.u16()] + [r.i32() for _ in range(10)]
        print('transponder\t%d\t%s' % (t, ' '.join(map(str, words))))
        for _ in range(r.u32()):
            scrambled, extra2, extra1, flags = r.i32(), r.i32(), r.i32(), r.u32()
            provider, name = r.string(), r.string()
            audio, video = r.u16(), r.u16()
            pid2, sid = r.i32(), r.i32()
            print('program\t%s\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d' % (
                name, provider, sid, pid2, video, audio, flags, scrambled, extra1, extra2))
            for _ in range(r.u32()):
                sub, st, vpid, pid, ssid = (r.i32() for _ in range(5))
                f8 = r.u8() if version > 258 else 0
                v32 = r.i32() if version > 259 else 0
                print('stream\t%d\t%d\t%d\t%d\t%d\t%d\t%d' % (sub, st, pid, ssid, vpid, f8, v32))
    for kind in ('list', 'favourite'):
        for _ in range(r.u32()):
            p, t = r.i32(), r.i32()
            print('%s\t%d\t%d' % (kind, t, p))


if __name__ == '__main__':
    with open(sys.argv[2], 'rb') as f:
        reader = Reader(f.read())
    try:
        {'events': events, 'channels': channels}[sys.argv[1]](reader)
    except EOFError as e:
        print('damaged: %s' % e)
        sys.exit(1)
    if reader.pos != len(reader.data):
        print('trailing bytes: %d' % (len(reader.data) - reader.pos))
        sys.exit(1)
