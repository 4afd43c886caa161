"""Prints one section of an ini file as an independent reader sees it: a
line "key<TAB>value" per key, in file order, keys as written; nothing when
the section is missing."""
import configparser
import sys

parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="latin-1")
if parser.has_section(sys.argv[2]):
    for key, value in parser.items(sys.argv[2]):
        print(f"{key}\t{value!r}")
