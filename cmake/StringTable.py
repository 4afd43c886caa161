#!/usr/bin/env python3
"""Compiles the string table: every resources/strings/*.txt into one C++ file.

Each file holds lines "id<TAB>text". Empty lines and lines starting with '#'
are comments. The text runs to the end of the line (blanks included) and may
use the escapes \\n \\r \\t \\\\ and \\xHH. Ids are 0..65535; an id may appear in
several files only with the same text. Any error stops the build with the
file and line.
"""
import os
import re
import sys

ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\"}


def fail(where, message):
    sys.stderr.write(f"{where}: error: {message}\n")
    sys.exit(1)


def unescape(text, where):
    out = bytearray()
    i = 0
    raw = text.encode("utf-8")
    while i < len(raw):
        c = raw[i]
        if c != 0x5C:  # backslash
            out.append(c)
            i += 1
            continue
        if i + 1 >= len(raw):
            fail(where, "backslash at the end of the text")
        e = chr(raw[i + 1])
        if e in ESCAPES:
            out += ESCAPES[e].encode()
            i += 2
        elif e == "x":
            digits = raw[i + 2:i + 4].decode("ascii", "replace")
            if not re.fullmatch(r"[0-9A-Fa-f]{2}", digits):
                fail(where, "\\x needs two hex digits")
            value = int(digits, 16)
            if value == 0:
                fail(where, "\\x00 would end the text")
            out.append(value)
            i += 4
        else:
            fail(where, f"unknown escape \\{e}")
    return bytes(out)


def parse(path, table, origin):
    name = os.path.basename(path)
    with open(path, "rb") as f:
        data = f.read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as err:
        fail(name, f"not UTF-8 ({err})")
    if text.startswith("\ufeff"):
        text = text[1:]
    for number, line in enumerate(text.split("\n"), 1):
        where = f"{path}:{number}"
        if line.endswith("\r"):
            line = line[:-1]
        if not line.strip() or line.startswith("#"):
            continue
        if "\t" not in line:
            fail(where, "expected id<TAB>text")
        ident, body = line.split("\t", 1)
        if not re.fullmatch(r"[0-9]+", ident.strip()):
            fail(where, f"bad id '{ident}'")
        ident = int(ident.strip())
        if ident > 65535:
            fail(where, f"id {ident} above 65535")
        value = unescape(body, where)
        if not value:
            fail(where, f"empty text for id {ident} (leave the id out instead)")
        if ident in table and table[ident] != value:
            fail(where, f"id {ident} already has another text ({origin[ident]})")
        table[ident] = value
        origin.setdefault(ident, where)


def c_literal(value):
    out = []
    for b in value:
        if b == 0x22:
            out.append('\\"')
        elif b == 0x5C:
            out.append("\\\\")
        elif 0x20 <= b < 0x7F and b != 0x3F:  # '?' escaped: no trigraphs
            out.append(chr(b))
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: StringTable.py <strings folder> <output.cpp>\n")
        return 2
    folder, output = sys.argv[1], sys.argv[2]
    files = sorted(f for f in os.listdir(folder) if f.endswith(".txt"))
    table, origin = {}, {}
    for f in files:
        parse(os.path.join(folder, f), table, origin)
    lines = [
        "// Generated from resources/strings/*.txt by cmake/StringTable.py. Do not edit.",
        '#include "core/StringTableData.h"',
        "",
        "const StringTableEntry g_StringTable[] = {",
    ]
    for ident in sorted(table):
        lines.append(f"    {{{ident}, {len(table[ident])}u, {c_literal(table[ident])}}},")
    if not table:
        lines.append("    {0, 0u, nullptr},")
    lines.append("};")
    lines.append(f"const size_t g_StringTableCount = {len(table)};")
    content = "\n".join(lines) + "\n"
    old = None
    if os.path.exists(output):
        with open(output, encoding="utf-8") as f:
            old = f.read()
    if old != content:
        os.makedirs(os.path.dirname(output), exist_ok=True)
        with open(output, "w", encoding="utf-8") as f:
            f.write(content)
    return 0


if __name__ == "__main__":
    sys.exit(main())
