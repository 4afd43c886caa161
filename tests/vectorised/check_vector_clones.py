#!/usr/bin/env python3
"""Fails when an AVX2 clone of a hot loop holds no 256-bit vector arithmetic.

The mix kernels are compiled twice (target_clones): for the baseline and for
AVX2. A compiler or flag change can leave the AVX2 clone a scalar loop that
runs no faster than the baseline, silently. This reads the disassembly of the
given static libraries and checks every function named "[clone .avx2]" for a
packed single-precision instruction (sample loops) or a packed integer one
(pixel loops) on a ymm register.

Usage: check_vector_clones.py <objdump> <library.a>...
"""
import re
import subprocess
import sys

FUNCTION = re.compile(r"^[0-9a-f]+ <(.*)>:$")
# vmulps, vaddps, vcvtdq2ps, vcvtps2dq, vblendvps, vmaxps... on a ymm register.
PACKED_FLOAT = re.compile(r"\sv\w*ps\w*\s.*%ymm")
# vpaddb, vpsubusb, vpmullw, vpblendvb, vpshufb... on a ymm register.
PACKED_INTEGER = re.compile(r"\svp(?!ermq|ermd|broadcast)\w+\s.*%ymm")


def clones(objdump, library):
    """Yields (name, instructions) of each AVX2 clone in the library."""
    text = subprocess.run([objdump, "-d", "-C", "--no-show-raw-insn", library], check=True,
                          capture_output=True, text=True).stdout
    name, body = None, []
    for line in text.splitlines() + [""]:
        m = FUNCTION.match(line)
        if m or not line.strip():
            if name and name.endswith("[clone .avx2]"):
                yield name, body
            name, body = (m.group(1), []) if m else (None, [])
        elif name:
            body.append(line)


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    objdump, libraries = argv[1], argv[2:]
    checked, scalar = 0, []
    for library in libraries:
        for name, body in clones(objdump, library):
            checked += 1
            if not any(PACKED_FLOAT.search(line) or PACKED_INTEGER.search(line) for line in body):
                scalar.append(f"{library}: {name}")
    for s in scalar:
        print(f"not vectorised: {s}")
    print(f"{checked} AVX2 clones checked, {len(scalar)} scalar")
    return 1 if scalar or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
