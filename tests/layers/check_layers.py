#!/usr/bin/env python3
"""Layer check: a folder includes only headers of its own folder and of the
folders of the targets it depends on.

Each CMakeLists.txt below platform/, src/, app/, tests/ and bench/ declares
one target for its folder (tev_library, tev_test_suite, tev_benchmark,
add_library, add_executable) and its dependencies (DEPS ...,
target_link_libraries). Every #include "..." that resolves to a file of the
project must land in the including folder or in the folder of a target the
folder's target reaches through its dependencies. Test sources are followed
into the headers of tests/ they include, since those headers compile as part
of the suite. A cycle in the dependencies fails too.

Usage: check_layers.py [source root]; exit status 1 lists every violation.
"""

import os
import re
import sys
from pathlib import Path

SCANNED = ("platform", "src", "app", "tests", "bench")
SOURCE_SUFFIXES = (".h", ".c", ".cpp")
CALL = re.compile(r"\b(\w+)\s*\(([^()]*)\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
KEYWORDS = {"PRIVATE", "PUBLIC", "INTERFACE"}


class Folder:
    def __init__(self, path, target):
        self.path = path
        self.target = target


def cmake_calls(text):
    text = re.sub(r"#[^\n]*", "", text)
    for name, args in CALL.findall(text):
        yield name, args.split()


def dependency_list(args):
    return args[args.index("DEPS") + 1:] if "DEPS" in args else []


def read_targets(root):
    """Folders with their targets, each target's direct dependencies, and
    the folder of each header generated into the build tree."""
    folders, deps, generated = {}, {}, {}
    for top in SCANNED:
        for cmake in sorted((root / top).rglob("CMakeLists.txt")):
            folder = cmake.parent.relative_to(root)
            for name, args in cmake_calls(cmake.read_text()):
                if not args:
                    continue
                target = {"tev_library": args[0], "add_library": args[0], "add_executable": args[0],
                          "tev_test_suite": "test_" + args[0], "tev_benchmark": "bench_" + args[0]}.get(name)
                if target:
                    folders.setdefault(folder, Folder(folder, target))
                    deps.setdefault(target, set()).update(dependency_list(args))
                    if name == "tev_test_suite":
                        deps[target].add("tev_testsupport")
                elif name == "target_link_libraries":
                    deps.setdefault(args[0], set()).update(a for a in args[1:] if a not in KEYWORDS)
                elif name == "configure_file" and len(args) > 1:
                    generated[Path(args[1]).name] = folder
    return folders, deps, generated


def reachable(target, deps):
    seen, stack = set(), [target]
    while stack:
        for dep in deps.get(stack.pop(), ()):
            if dep in deps and dep not in seen:
                seen.add(dep)
                stack.append(dep)
    return seen


def cycles(deps):
    return sorted(t for t in deps if t in reachable(t, deps))


def owner(path, folders):
    for parent in path.parents:
        if parent in folders:
            return folders[parent]
    return None


def resolve(root, source, name, generated):
    """The project file an #include "name" in source reaches, relative to
    root, in the compiler's order: the source's folder, then the include
    folders. None for files outside the project."""
    for base in (source.parent, Path("."), Path("src"), Path("tests/support")):
        candidate = Path(os.path.normpath(base / name))
        if (root / candidate).is_file():
            return candidate
    if name in generated:
        return generated[name] / name
    return None


def includes(root, source):
    with open(root / source, encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def check_source(root, source, folder, allowed, folders, generated, problems, seen, via=""):
    for number, name in includes(root, source):
        target_file = resolve(root, source, name, generated)
        if target_file is None:
            continue
        reached = owner(target_file, folders)
        if reached is None:
            continue
        if reached.target not in allowed:
            problems.append(f'{source}:{number}{via}: includes "{name}" of {reached.target}, '
                            f"which {folder.target} ({folder.path}) does not depend on")
        elif target_file.parts[0] == "tests" and target_file.suffix == ".h" and target_file not in seen:
            seen.add(target_file)
            check_source(root, target_file, folder, allowed, folders, generated, problems, seen,
                         f" (compiled into {folder.target})")


def check(root):
    folders, deps, generated = read_targets(root)
    problems = [f"dependency cycle through {t}" for t in cycles(deps)]
    for top in SCANNED:
        for source in sorted((root / top).rglob("*")):
            source = source.relative_to(root)
            if source.suffix not in SOURCE_SUFFIXES or source.parts[0] == "tests" and source.suffix == ".h":
                continue
            folder = owner(source, folders)
            if folder is None:
                continue
            allowed = reachable(folder.target, deps) | {folder.target}
            check_source(root, source, folder, allowed, folders, generated, problems, set())
    return problems


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[2]).resolve()
    problems = check(root)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
