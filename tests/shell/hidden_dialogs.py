#!/usr/bin/env python3
"""Independent check of a remembered answer in the program ini.

  hidden_dialogs.py FILE KEY PREFIX TEXT
      KEY is a string id (decimal) or a key text. Reads FILE with
      configparser and prints the value stored in [Hidden Dialogs] under
      the key the program must use: "0x%04x" of the id (or the key text),
      "*", then the first 8 hex digits of the MD5 of PREFIX + TEXT.
      Prints "missing" when there is no such key.
"""
import configparser
import hashlib
import sys

path, key, prefix, text = sys.argv[1:5]
digest = hashlib.md5((prefix + text).encode("utf-8")).hexdigest()[:8]
name = ("0x%04x" % int(key) if key.isdigit() else key) + "*" + digest
parser = configparser.ConfigParser(strict=False, interpolation=None)
parser.optionxform = str
parser.read(path, encoding="utf-8")
print(parser.get("Hidden Dialogs", name, fallback="missing"))
