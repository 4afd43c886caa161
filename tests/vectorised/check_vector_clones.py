#!/usr/bin/env python3
"""Fails when a wide clone of a hot loop holds no wide vector arithmetic.

The mix kernels are compiled three times (target_clones): for the baseline,
for AVX2 and for AVX-512 (x86-64-v4). A compiler or flag change can leave a
wide clone a scalar loop that runs no faster than the baseline, silently.
This reads the disassembly of the given static libraries and checks every
function named "[clone .avx2]" for a packed single-precision instruction
(sample loops) or a packed integer one (pixel loops) on a ymm register, and
every "[clone .arch_x86_64_v4]" for one on a zmm register. Loops built for
one instruction set by name (ShapeAvx2<...>, RoundBlock16Avx512...) are
checked the same way.

Usage: check_vector_clones.py <objdump> <library.a>...
"""
import re
import subprocess
import sys

FUNCTION = re.compile(r"^[0-9a-f]+ <(.*)>:$")
# The functions checked, by the end of their names, and the register their
# vector arithmetic works on.
WIDE = [(re.compile(r"\[clone \.avx2\]$|Avx2(<[^>]*>)?\("), "ymm"),
        (re.compile(r"\[clone \.arch_x86_64_v4\]$|Avx512(<[^>]*>)?\("), "zmm")]


def vector_arithmetic(register):
    """vmulps, vaddps, vcvtdq2ps, vmaxps... or vpaddb, vpmullw, vpshufb... on the register."""
    packed_float = re.compile(r"\sv\w*ps\w*\s.*%" + register)
    packed_integer = re.compile(r"\svp(?!ermq|ermd|broadcast)\w+\s.*%" + register)
    return lambda line: packed_float.search(line) or packed_integer.search(line)


def clones(objdump, library):
    """Yields (name, register, instructions) of each wide loop in the library."""
    text = subprocess.run([objdump, "-d", "-C", "--no-show-raw-insn", library], check=True,
                          capture_output=True, text=True).stdout
    name, body = None, []
    for line in text.splitlines() + [""]:
        m = FUNCTION.match(line)
        if m or not line.strip():
            for pattern, register in WIDE:
                if name and pattern.search(name):
                    yield name, register, body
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
        for name, register, body in clones(objdump, library):
            checked += 1
            if not any(map(vector_arithmetic(register), body)):
                scalar.append(f"{library}: {name}")
    for s in scalar:
        print(f"not vectorised: {s}")
    print(f"{checked} AVX2 and AVX-512 loops checked, {len(scalar)} scalar")
    return 1 if scalar or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
