#!/usr/bin/env python3
"""Independent reader and writer of ini files for the ini tests.

  check_ini.py dump FILE
      Reads FILE with configparser (strict=False, no interpolation, keys as
      written) and prints "[section]" and "key=value" lines in file order.
      Fails when the file is not CR LF throughout.

  check_ini.py write FILE
      Writes a fixed ini file the way python programs do (LF lines,
      "key = value", a DEFAULT-free layout) for our reader to read.
"""
import configparser
import sys


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def dump(path):
    data = open(path, "rb").read()
    if data.replace(b"\r\n", b"").find(b"\n") >= 0 or data.replace(b"\r\n", b"").find(b"\r") >= 0:
        fail("line ends other than CR LF")
    parser = configparser.ConfigParser(strict=False, interpolation=None)
    parser.optionxform = str
    parser.read_string(data.decode("utf-8"))
    for section in parser.sections():
        print("[%s]" % section)
        for key, value in parser.items(section, raw=True):
            print("%s=%s" % (key, value))


def write(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser["Video Settings"] = {"VEFlags": "17", "Performance Update Period": "250"}
    parser["Project"] = {"InsertMode": "2", "Name": "Vacanze al mare", "Quoted": '"with quotes"'}
    parser["Empty"] = {}
    with open(path, "w") as f:
        parser.write(f)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("dump", "write"):
        fail("usage: check_ini.py dump|write FILE")
    {"dump": dump, "write": write}[sys.argv[1]](sys.argv[2])
