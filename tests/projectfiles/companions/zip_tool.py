#!/usr/bin/env python3
"""Reads and makes zip archives with python's zipfile, independently of the
program.

Usage: zip_tool.py list ARCHIVE
         prints "bad=<first damaged member or none>", then "entry=<name> <size>"
         per member in archive order.
       zip_tool.py make ARCHIVE NAME=TEXT...
         writes an archive holding each NAME with TEXT, names taken as given."""
import sys
import zipfile


def main():
    if sys.argv[1] == "list":
        with zipfile.ZipFile(sys.argv[2]) as z:
            print("bad=%s" % (z.testzip() or "none"))
            for info in z.infolist():
                print("entry=%s %d" % (info.filename, info.file_size))
        return 0
    with zipfile.ZipFile(sys.argv[2], "w") as z:
        for item in sys.argv[3:]:
            name, text = item.split("=", 1)
            z.writestr(zipfile.ZipInfo(name), text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
