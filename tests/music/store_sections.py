"""Reads the harmony store with configparser and prints each section with
its keys as JSON, so the tests see the file as another reader would."""
import configparser
import json
import sys

parser = configparser.ConfigParser(interpolation=None, strict=False)
parser.optionxform = str
parser.read(sys.argv[1], encoding="latin-1")
print(json.dumps({section: dict(parser[section]) for section in parser.sections()}, sort_keys=True))
