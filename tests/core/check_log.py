#!/usr/bin/env python3
"""Independent reader of tev4 log files.

  check_log.py lines FILE...
      Every line of every file must be "YYYY/MM/DD hh:mm:ss: text" ending in
      CR LF, with a real date and no stray CR or LF. Prints the texts, one a
      line, files in the order given.

  check_log.py records FILE THREADS PER_THREAD
      The file written by the concurrency test: records
      "<T t S s F flags L n>payload" from several threads, with the flags
      cycling through FLAGS. Checks every record's stamp, payload and line
      end against its flags, that no record is lost, doubled or torn, and
      that each thread's records keep their order. Prints "ok COUNT".
"""
import datetime
import re
import sys

STAMP = re.compile(rb"(\d{4})/(\d{2})/(\d{2}) (\d{2}):(\d{2}):(\d{2}): ")
STAMP_LEN = 21
HEADER = re.compile(rb"<T(\d+) S(\d+) F([0-9a-f]+) L(\d+)>")
FLAGS = [0x00, 0x01, 0x04, 0x10, 0x11, 0x05]
NO_STAMP, BARS, NO_END = 0x01, 0x04, 0x10


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def check_stamp(data, where):
    m = STAMP.match(data)
    if not m:
        fail("%s: no time stamp in %r" % (where, data[:40]))
    try:
        datetime.datetime(*(int(g) for g in m.groups()))
    except ValueError as e:
        fail("%s: impossible time stamp %r (%s)" % (where, m.group(0), e))


def physical_lines(data, name):
    if data and not data.endswith(b"\r\n"):
        fail("%s: last line has no CR LF" % name)
    lines = data.split(b"\r\n")[:-1] if data else []
    for i, line in enumerate(lines):
        if b"\r" in line or b"\n" in line or b"\0" in line:
            fail("%s line %d: stray CR, LF or NUL in %r" % (name, i + 1, line[:60]))
    return lines


def check_lines(names):
    for name in names:
        with open(name, "rb") as f:
            data = f.read()
        for i, line in enumerate(physical_lines(data, name)):
            check_stamp(line, "%s line %d" % (name, i + 1))
            sys.stdout.write(line[STAMP_LEN:].decode("utf-8") + "\n")


def expected_payload(t, s, length, flags):
    """The payload as the test generated it, and as the file must show it."""
    base = "".join(chr(97 + (t * 7 + s * 13 + i) % 26) for i in range(length))
    if flags & BARS:
        k = length // 2
        return base[:k] + "||" + base[k:] + "|"
    return base


def check_records(name, threads, per_thread):
    with open(name, "rb") as f:
        data = f.read()
    seen = {}
    next_seq = [0] * threads
    count = 0
    for number, line in enumerate(physical_lines(data, name), 1):
        pos = 0
        while pos < len(line):
            where = "%s line %d col %d" % (name, number, pos + 1)
            has_stamp = STAMP.match(line, pos) is not None
            if has_stamp:
                check_stamp(line[pos:], where)
                pos += STAMP_LEN
            m = HEADER.match(line, pos)
            if not m:
                fail("%s: no record header in %r" % (where, line[pos:pos + 40]))
            t, s, flags, length = int(m.group(1)), int(m.group(2)), int(m.group(3), 16), int(m.group(4))
            pos = m.end()
            payload = line[pos:pos + length].decode("ascii", "replace")
            pos += length
            if t >= threads or s >= per_thread:
                fail("%s: record T%d S%d out of range" % (where, t, s))
            if flags != FLAGS[s % len(FLAGS)]:
                fail("%s: T%d S%d has flags %x" % (where, t, s, flags))
            raw_length = length - 3 if flags & BARS else length
            if payload != expected_payload(t, s, raw_length, flags):
                fail("%s: T%d S%d payload torn: %r" % (where, t, s, payload))
            if has_stamp == bool(flags & NO_STAMP):
                fail("%s: T%d S%d flags %x but stamp %s" % (where, t, s, flags, has_stamp))
            at_end = pos == len(line)
            if at_end == bool(flags & NO_END):
                fail("%s: T%d S%d flags %x but line end %s" % (where, t, s, flags, at_end))
            if (t, s) in seen:
                fail("%s: T%d S%d written twice" % (where, t, s))
            if s != next_seq[t]:
                fail("%s: T%d S%d came before S%d" % (where, t, s, next_seq[t]))
            seen[(t, s)] = True
            next_seq[t] += 1
            count += 1
    if count != threads * per_thread:
        missing = [(t, n) for t, n in enumerate(next_seq) if n != per_thread]
        fail("%d of %d records; threads short: %r" % (count, threads * per_thread, missing))
    print("ok %d" % count)


def main(argv):
    if len(argv) >= 3 and argv[1] == "lines":
        check_lines(argv[2:])
    elif len(argv) == 5 and argv[1] == "records":
        check_records(argv[2], int(argv[3]), int(argv[4]))
    else:
        fail("usage: check_log.py lines FILE... | records FILE THREADS PER_THREAD")


if __name__ == "__main__":
    main(sys.argv)
