#!/usr/bin/env python3
"""Compiles the program's resources: every resources/ui/*.txt into C++ tables.

A source holds blocks, one keyword per line; '#' starts a comment line.

    define NAME number             a symbolic id (also written to ResourceIds.h)
    menu ID [NAME]                 a menu: popups and items up to its "end"
      popup "&File"                a submenu up to its "end"
        item "&New\\tCtrl+N" ID [grayed] [disabled] [checked] [default]
        separator
      end
    end
    accelerators ID [NAME]
      "N" ID virtkey control [shift] [alt]     a key ("N", VK_F1) or a character ("a")
    end
    dialog ID [NAME] x y cx cy
      caption "Text"
      style WS_POPUP WS_CAPTION ...
      exstyle WS_EX_TOOLWINDOW
      font 8 "Tahoma"
      control Button "&OK" IDOK x y cx cy BS_DEFPUSHBUTTON WS_TABSTOP
    end
    icon ID [NAME] "icons/file.bmp"  a 32-bit BMP below resources/ (alpha kept)
    cursor ID [NAME] "icons/file.bmp" X Y   a cursor: a 32-bit BMP with alpha, its hot spot at X, Y
    version                          the program file's version block
      CompanyName "ZQ Media"         ... "@VERSION@" stands for the build's version
    end

Numbers are decimal or 0x hex; names are looked up among the `define`s and
the integer constants of the headers given with --symbols (lines of the form
"constexpr TYPE NAME = value;"). Texts are in double quotes with the escapes
\\" \\\\ \\t \\n. Any error stops the build with the file and line.

Modes:
    ResourceCompiler.py tables <ui folder> <resources folder> <out.cpp> <out ids.h> --symbols headers...
    ResourceCompiler.py version <version source> <version a.b.c.d> <out Version.h>
"""
import os
import re
import shlex
import sys


def fail(where, message):
    sys.stderr.write(f"{where}: error: {message}\n")
    sys.exit(1)


def write_if_changed(path, content):
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old != content:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(content)


def c_string(text):
    out = []
    for b in text.encode("utf-8"):
        if b == 0x22:
            out.append('\\"')
        elif b == 0x5C:
            out.append("\\\\")
        elif 0x20 <= b < 0x7F and b != 0x3F:
            out.append(chr(b))
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


class Symbols:
    DECLARATION = re.compile(r"^\s*(?:inline\s+)?constexpr\s+[A-Za-z_][A-Za-z0-9_ ]*?\s+([A-Z][A-Z0-9_]*)\s*=\s*([^;]+);")

    def __init__(self):
        self.values = {}

    def read_header(self, path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                m = self.DECLARATION.match(line)
                if m:
                    try:
                        self.values[m.group(1)] = self.evaluate(m.group(2), path)
                    except ValueError:
                        pass  # not a plain integer constant

    def evaluate(self, expression, where):
        expression = re.sub(r"static_cast<[^>]*>", "", expression)
        tokens = re.findall(r"0[xX][0-9A-Fa-f]+[uUlL]*|\d+[uUlL]*|[A-Za-z_][A-Za-z0-9_]*|[|+()\-<>]+|\S", expression)
        python = []
        for t in tokens:
            if re.fullmatch(r"0[xX][0-9A-Fa-f]+[uUlL]*|\d+[uUlL]*", t):
                python.append(str(int(t.rstrip("uUlL"), 0)))
            elif re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", t):
                if t not in self.values:
                    raise ValueError(t)
                python.append(str(self.values[t]))
            elif t in ("|", "+", "(", ")", "-", "<<", ">>"):
                python.append(t)
            else:
                raise ValueError(t)
        return int(eval(" ".join(python), {"__builtins__": {}}))  # digits and operators only

    def number(self, token, where):
        try:
            if re.fullmatch(r"-?(0[xX][0-9A-Fa-f]+|\d+)", token):
                return int(token, 0)
            return self.evaluate(token, where)
        except ValueError:
            fail(where, f"unknown name '{token}'")


def tokenize(line, where):
    try:
        lexer = shlex.shlex(line, posix=True)
        lexer.whitespace_split = True
        lexer.commenters = ""
        lexer.escapedquotes = '"'
        return list(lexer)
    except ValueError as err:
        fail(where, str(err))


def unescape(text):
    return text.replace("\\t", "\t").replace("\\n", "\n")


class Compiler:
    def __init__(self, symbols):
        self.symbols = symbols
        self.defines = {}
        self.menus, self.accelerators, self.dialogs, self.icons = [], [], [], []
        self.cursors = []
        self.version = {}
        self.seen = set()

    def parse_file(self, path):
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        self.lines = [(f"{path}:{n}", line.strip()) for n, line in enumerate(lines, 1)]
        self.lines = [(w, l) for w, l in self.lines if l and not l.startswith("#")]
        self.pos = 0
        while self.pos < len(self.lines):
            where, line = self.lines[self.pos]
            self.pos += 1
            words = tokenize(line, where)
            kind = words[0]
            if kind == "define":
                if len(words) != 3:
                    fail(where, "expected: define NAME number")
                value = self.symbols.number(words[2], where)
                self.symbols.values[words[1]] = value
                self.defines[words[1]] = value
            elif kind == "menu":
                self.menus.append(self.header(words, where, 2) + (self.menu_items(0),))
            elif kind == "accelerators":
                self.accelerators.append(self.header(words, where, 2) + (self.accelerator_entries(),))
            elif kind == "dialog":
                self.dialogs.append(self.dialog(words, where))
            elif kind == "icon":
                ident, name = self.header(words[:-1], where, 2)
                self.icons.append((ident, name, words[-1], where))
            elif kind == "cursor":
                if len(words) < 5:
                    fail(where, "expected: cursor ID [NAME] \"file.bmp\" X Y")
                ident, name = self.header(words[:-3], where, 2)
                hot = (self.symbols.number(words[-2], where), self.symbols.number(words[-1], where))
                self.cursors.append((ident, name, words[-3], hot, where))
            elif kind == "version":
                self.version_block()
                self.version_seen = True
            else:
                fail(where, f"unknown block '{kind}'")

    def header(self, words, where, minimum):
        if len(words) < minimum:
            fail(where, f"'{words[0]}' needs an id")
        ident = self.symbols.number(words[1], where)
        name = words[1] if not re.fullmatch(r"-?(0[xX][0-9A-Fa-f]+|\d+)", words[1]) else None
        key = (words[0], ident)
        if key in self.seen:
            fail(where, f"{words[0]} {ident} is defined twice")
        self.seen.add(key)
        return ident, name

    def block_lines(self):
        while self.pos < len(self.lines):
            where, line = self.lines[self.pos]
            self.pos += 1
            words = tokenize(line, where)
            if words == ["end"]:
                return
            yield where, words
        fail(self.lines[-1][0], "missing 'end'")

    def menu_items(self, level):
        items = []
        for where, words in self.block_lines():
            if words[0] == "popup":
                if len(words) != 2:
                    fail(where, 'expected: popup "Text"')
                items.append((level, "MF_POPUP", 0, unescape(words[1])))
                items.extend(self.menu_items(level + 1))
            elif words[0] == "separator":
                items.append((level, "MF_SEPARATOR", 0, None))
            elif words[0] == "item":
                if len(words) < 3:
                    fail(where, 'expected: item "Text" ID [grayed] [disabled] [checked] [default]')
                states = {"grayed": 0x1, "disabled": 0x2, "checked": 0x8, "default": 0x1000}
                flags = 0
                for option in words[3:]:
                    if option not in states:
                        fail(where, f"unknown item option '{option}'")
                    flags |= states[option]
                items.append((level, str(flags), self.symbols.number(words[2], where), unescape(words[1])))
            else:
                fail(where, f"unknown menu line '{words[0]}'")
        return items

    def accelerator_entries(self):
        entries = []
        modifiers = {"virtkey": 0x01, "noinvert": 0x02, "shift": 0x04, "control": 0x08, "alt": 0x10}
        for where, words in self.block_lines():
            if len(words) < 2:
                fail(where, "expected: KEY ID [virtkey] [control] [shift] [alt]")
            flags = 0
            for option in words[2:]:
                if option not in modifiers:
                    fail(where, f"unknown accelerator option '{option}'")
                flags |= modifiers[option]
            key = words[0]
            if len(key) == 1:
                code = ord(key.upper()) if flags & 0x01 else ord(key)
            else:
                code = self.symbols.number(key, where)
            entries.append((flags, code, self.symbols.number(words[1], where)))
        return entries

    def dialog(self, words, where):
        numbers = words[-4:]
        ident, name = self.header(words[:-4], where, 2)
        x, y, cx, cy = (self.symbols.number(n, where) for n in numbers)
        dialog = {"id": ident, "name": name, "rect": (x, y, cx, cy), "caption": "", "style": None,
                  "exstyle": 0, "font": (8, "Tahoma"), "items": []}
        for line_where, w in self.block_lines():
            if w[0] == "caption":
                dialog["caption"] = unescape(w[1])
            elif w[0] == "style":
                dialog["style"] = self.flags(w[1:], line_where)
            elif w[0] == "exstyle":
                dialog["exstyle"] = self.flags(w[1:], line_where)
            elif w[0] == "font":
                dialog["font"] = (self.symbols.number(w[1], line_where), w[2])
            elif w[0] == "control":
                if len(w) < 8:
                    fail(line_where, 'expected: control CLASS "Text" ID x y cx cy [styles]')
                rect = tuple(self.symbols.number(n, line_where) for n in w[4:8])
                style = self.flags(["WS_CHILD", "WS_VISIBLE"] + w[8:], line_where)
                dialog["items"].append((w[1], unescape(w[2]), style, self.symbols.number(w[3], line_where), rect))
            else:
                fail(line_where, f"unknown dialog line '{w[0]}'")
        if dialog["style"] is None:
            dialog["style"] = self.flags(["WS_POPUP", "WS_CAPTION", "WS_SYSMENU", "DS_MODALFRAME"], where)
        return dialog

    def flags(self, names, where):
        value = 0
        for n in names:
            if n.startswith("NOT:"):
                value &= ~self.symbols.number(n[4:], where)
            else:
                value |= self.symbols.number(n, where)
        return value & 0xFFFFFFFF

    def version_block(self):
        for where, words in self.block_lines():
            if len(words) != 2:
                fail(where, 'expected: Key "Value"')
            self.version[words[0]] = words[1]


def emit_tables(compiler, resources, out_cpp, out_ids):
    lines = ["// Generated from resources/ui/*.txt by cmake/ResourceCompiler.py. Do not edit.",
             '#include "platform/user/ResourceData.h"', ""]
    def name_of(n):
        return c_string(n) if n else "nullptr"
    for index, (ident, name, items) in enumerate(compiler.menus):
        lines.append(f"static const ResourceMenuItem menu{index}[] = {{")
        for level, flags, item_id, text in items:
            flag = {"MF_POPUP": "0x10", "MF_SEPARATOR": "0x800"}.get(flags, flags)
            lines.append(f"    {{{level}, {flag}u, {item_id}u, {name_of(text)}}},")
        lines.append("};")
    lines.append("const ResourceMenu g_ResourceMenus[] = {")
    for index, (ident, name, items) in enumerate(compiler.menus):
        lines.append(f"    {{{ident}u, {name_of(name)}, menu{index}, {len(items)}}},")
    lines += ["    {0u, nullptr, nullptr, 0}," if not compiler.menus else "", "};",
              f"const size_t g_ResourceMenuCount = {len(compiler.menus)};", ""]

    for index, (ident, name, entries) in enumerate(compiler.accelerators):
        lines.append(f"static const ACCEL accel{index}[] = {{")
        for flags, key, cmd in entries:
            lines.append(f"    {{{flags}, {key}, {cmd}}},")
        lines.append("};")
    lines.append("const ResourceAccelerators g_ResourceAccelerators[] = {")
    for index, (ident, name, entries) in enumerate(compiler.accelerators):
        lines.append(f"    {{{ident}u, {name_of(name)}, accel{index}, {len(entries)}}},")
    lines += ["    {0u, nullptr, nullptr, 0}," if not compiler.accelerators else "", "};",
              f"const size_t g_ResourceAcceleratorCount = {len(compiler.accelerators)};", ""]

    for index, d in enumerate(compiler.dialogs):
        lines.append(f"static const ResourceDialogItem dialog{index}[] = {{")
        for cls, text, style, item_id, (x, y, cx, cy) in d["items"]:
            lines.append(f"    {{{c_string(cls)}, {c_string(text)}, 0x{style:08X}u, 0u, {x}, {y}, {cx}, {cy}, {item_id & 0xFFFF}}},")
        if not d["items"]:
            lines.append("    {nullptr, nullptr, 0u, 0u, 0, 0, 0, 0, 0},")
        lines.append("};")
    lines.append("const ResourceDialog g_ResourceDialogs[] = {")
    for index, d in enumerate(compiler.dialogs):
        x, y, cx, cy = d["rect"]
        size, face = d["font"]
        lines.append(f"    {{{d['id']}u, {name_of(d['name'])}, 0x{d['style']:08X}u, 0x{d['exstyle']:08X}u, {x}, {y}, "
                     f"{cx}, {cy}, {c_string(d['caption'])}, {c_string(face)}, {size}, dialog{index}, {len(d['items'])}}},")
    lines += ["    {0u, nullptr, 0u, 0u, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr, 0}," if not compiler.dialogs else "",
              "};", f"const size_t g_ResourceDialogCount = {len(compiler.dialogs)};", ""]

    for index, (ident, name, path, where) in enumerate(compiler.icons):
        full = os.path.join(resources, path)
        if not os.path.isfile(full):
            fail(where, f"icon file '{path}' not found")
        with open(full, "rb") as f:
            data = f.read()
        lines.append(f"static const unsigned char icon{index}[] = {{")
        for start in range(0, len(data), 24):
            lines.append("    " + ", ".join(str(b) for b in data[start:start + 24]) + ",")
        lines.append("};")
    lines.append("const ResourceIcon g_ResourceIcons[] = {")
    for index, (ident, name, path, where) in enumerate(compiler.icons):
        lines.append(f"    {{{ident}u, {name_of(name)}, icon{index}, sizeof icon{index}}},")
    lines += ["    {0u, nullptr, nullptr, 0}," if not compiler.icons else "", "};",
              f"const size_t g_ResourceIconCount = {len(compiler.icons)};"]

    for index, (ident, name, path, hot, where) in enumerate(compiler.cursors):
        full = os.path.join(resources, path)
        if not os.path.isfile(full):
            fail(where, f"cursor file '{path}' not found")
        with open(full, "rb") as f:
            data = f.read()
        lines.append(f"static const unsigned char cursor{index}[] = {{")
        for start in range(0, len(data), 24):
            lines.append("    " + ", ".join(str(b) for b in data[start:start + 24]) + ",")
        lines.append("};")
    lines.append("const ResourceCursor g_ResourceCursors[] = {")
    for index, (ident, name, path, hot, where) in enumerate(compiler.cursors):
        lines.append(f"    {{{ident}u, {name_of(name)}, cursor{index}, sizeof cursor{index}, {hot[0]}, {hot[1]}}},")
    lines += ["    {0u, nullptr, nullptr, 0, 0, 0}," if not compiler.cursors else "", "};",
              f"const size_t g_ResourceCursorCount = {len(compiler.cursors)};"]
    # The symbolic names by name, for layouts and help keys that name controls.
    lines.append("const ResourceName g_ResourceNames[] = {")
    for name, value in sorted(compiler.defines.items()):
        lines.append(f"    {{{c_string(name)}, {value}u}},")
    lines += ["    {nullptr, 0u}," if not compiler.defines else "", "};",
              f"const size_t g_ResourceNameCount = {len(compiler.defines)};"]
    write_if_changed(out_cpp, "\n".join(l for l in lines) + "\n")

    ids = ["// Generated from the define lines of resources/ui/*.txt. Do not edit.", "#pragma once", ""]
    ids += [f"constexpr unsigned {name} = {value};" for name, value in sorted(compiler.defines.items())]
    write_if_changed(out_ids, "\n".join(ids) + "\n")


def emit_version(compiler, version, out_h):
    parts = version.split(".") + ["0"] * 4
    major, minor, patch, tweak = (int(p or 0) for p in parts[:4])
    commas = f"{major}, {minor}, {patch}, {tweak}"
    v = {k: val.replace("@VERSION@", commas) for k, val in compiler.version.items()}
    required = ["CompanyName", "InternalName", "ProductName", "ProductVersion", "FileVersion", "FileDescription",
                "LegalCopyright", "OriginalFilename", "Language", "CodePage"]
    for key in required:
        if key not in v:
            fail("resources/ui", f"the version block has no {key}")
    lines = ["// Generated from the version block of resources/ui by cmake/ResourceCompiler.py. Do not edit.",
             "#pragma once",
             f"#define TEV_COMPANY_NAME {c_string(v['CompanyName'])}",
             f"#define TEV_INTERNAL_NAME {c_string(v['InternalName'])}",
             f"#define TEV_PRODUCT_NAME {c_string(v['ProductName'])}",
             f"#define TEV_PRODUCT_VERSION {c_string(v['ProductVersion'])}",
             f"#define TEV_FILE_VERSION {c_string(v['FileVersion'])}",
             f"#define TEV_FILE_DESCRIPTION {c_string(v['FileDescription'])}",
             f"#define TEV_LEGAL_COPYRIGHT {c_string(v['LegalCopyright'])}",
             f"#define TEV_ORIGINAL_FILENAME {c_string(v['OriginalFilename'])}",
             f"#define TEV_LANGUAGE {int(v['Language'], 0)}",
             f"#define TEV_CODE_PAGE {int(v['CodePage'], 0)}",
             f"#define TEV_VERSION_MAJOR {major}u",
             f"#define TEV_VERSION_MINOR {minor}u",
             f"#define TEV_VERSION_PATCH {patch}u",
             f"#define TEV_VERSION_TWEAK {tweak}u"]
    write_if_changed(out_h, "\n".join(lines) + "\n")


def sources(folder):
    return [os.path.join(folder, f) for f in sorted(os.listdir(folder)) if f.endswith(".txt")]


def main():
    args = sys.argv[1:]
    if len(args) >= 5 and args[0] == "tables" and "--symbols" in args:
        split = args.index("--symbols")
        folder, resources, out_cpp, out_ids = args[1:5]
        symbols = Symbols()
        for header in args[split + 1:]:
            symbols.read_header(header)
        compiler = Compiler(symbols)
        for path in sources(folder):
            compiler.parse_file(path)
        emit_tables(compiler, resources, out_cpp, out_ids)
        return 0
    if len(args) == 4 and args[0] == "version":
        compiler = Compiler(Symbols())
        compiler.parse_file(args[1])
        emit_version(compiler, args[2], args[3])
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
