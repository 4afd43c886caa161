#!/usr/bin/env python3
"""Independent readers of what the recorder's media centre writes or shows.

  ini PATH      the tray server's ini: mode=<octal> and section Common's keys
  freemb FOLDER the free space of the folder's file system in whole MB
"""
import configparser
import os
import stat
import sys


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "ini":
        print("mode=%o" % stat.S_IMODE(os.stat(path).st_mode))
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(path, encoding="utf-8")
        for key, value in parser.items("Common"):
            print("%s=%s" % (key, value))
    elif kind == "freemb":
        fs = os.statvfs(path)
        print(fs.f_bavail * fs.f_frsize // (1024 * 1024))
    else:
        sys.exit("unknown kind " + kind)


if __name__ == "__main__":
    main()
