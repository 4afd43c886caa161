"""Independent reference for the date tests: reads requests, one a line,
and prints python datetime's answer for each.

  T <ticks>   -> year month day hour minute second dayofweek(0=Sun) dayofyear week
  E <year>    -> ticks of Easter Sunday (anonymous Gregorian algorithm)
"""
import datetime
import math
import sys

EPOCH = datetime.datetime(1, 1, 1)
TICKS_PER_DAY = 864000000000


def ticks_of(d):
    delta = d - EPOCH
    return (delta.days * 86400 + delta.seconds) * 10000000 + delta.microseconds * 10


def easter(year):
    a = year % 19
    b, c = divmod(year, 100)
    d, e = divmod(b, 4)
    f = (b + 8) // 25
    g = (b - f + 1) // 3
    h = (19 * a + b - d - g + 15) % 30
    i, k = divmod(c, 4)
    l = (32 + 2 * e + 2 * i - h - k) % 7
    m = (a + 11 * h + 22 * l) // 451
    month, day = divmod(h + l - 7 * m + 114, 31)
    return datetime.datetime(year, month, day + 1)


def main():
    out = []
    with open(sys.argv[1]) as f:
        for line in f:
            kind, value = line.split()
            value = int(value)
            if kind == "T":
                d = EPOCH + datetime.timedelta(microseconds=value // 10)
                dow = d.isoweekday() % 7
                doy = d.timetuple().tm_yday
                jan1 = datetime.datetime(d.year, 1, 1).isoweekday() % 7
                week = math.ceil((jan1 + doy) / 7)
                out.append(f"{d.year} {d.month} {d.day} {d.hour} {d.minute} {d.second} {dow} {doy} {week}")
            elif kind == "E":
                out.append(str(ticks_of(easter(value))))
    print("\n".join(out))


if __name__ == "__main__":
    main()
