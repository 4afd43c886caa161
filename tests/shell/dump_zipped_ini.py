#!/usr/bin/env python3
"""Prints every entry of an ini file kept inside a zip archive as
section.key=value, one a line; checks the archive holds only that member."""

import configparser
import io
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as archive:
    names = archive.namelist()
    if names != [sys.argv[2]]:
        sys.exit(f"members: {names}")
    text = archive.read(sys.argv[2]).decode("utf-8")
parser = configparser.RawConfigParser(comment_prefixes=(";",), strict=False, interpolation=None)
parser.optionxform = str
parser.read_file(io.StringIO(text))
for section in parser.sections():
    for key, value in parser.items(section):
        print(f"{section}.{key}={value}")
