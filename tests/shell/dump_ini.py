#!/usr/bin/env python3
"""Prints every entry of an ini file as section.key=value, one a line, in
file order; an independent reading of the program's ini files."""

import configparser
import sys

parser = configparser.RawConfigParser(comment_prefixes=(";",), strict=False, interpolation=None)
parser.optionxform = str
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    parser.read_file(f)
for section in parser.sections():
    for key, value in parser.items(section):
        print(f"{section}.{key}={value}")
