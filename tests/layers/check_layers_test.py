#!/usr/bin/env python3
"""The layer check on small trees: what it accepts and what it names."""

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_layers  # noqa: E402

# A low platform folder, a library above it and a test suite of that library.
BASE = {
    "platform/low/CMakeLists.txt": "configure_file(Stamp.h.in ${PROJECT_BINARY_DIR}/generated/Stamp.h)\n"
                                   "tev_library(tev_platform_low)\n",
    "platform/low/Low.h": "#pragma once\n#include <vector>\n",
    "src/high/CMakeLists.txt": "tev_library(tev_high DEPS tev_platform_low pthread) # system libraries pass\n",
    "src/high/High.h": '#pragma once\n#include "platform/low/Low.h"\n#include "Stamp.h"\n',
    "src/high/High.cpp": '#include "High.h"\n#include "high/High.h"\n',
    "src/side/CMakeLists.txt": "tev_library(tev_side)\n",
    "src/side/Side.h": "#pragma once\n",
    "tests/support/CMakeLists.txt": "add_library(tev_testsupport STATIC Support.cpp)\n",
    "tests/support/Support.cpp": "",
    "tests/high/CMakeLists.txt": "tev_test_suite(high DEPS tev_high)\n",
    "tests/high/HighTest.cpp": '#include "Fixture.h"\n#include "high/High.h"\n',
    "tests/support/Fixture.h": '#pragma once\n#include "platform/low/Low.h"\n',
}


def problems(changes):
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        for name, text in {**BASE, **changes}.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        return check_layers.check(root)


class LayerCheckTest(unittest.TestCase):
    def test_includes_within_the_dependencies_pass(self):
        self.assertEqual(problems({}), [])

    def test_an_include_outside_the_dependencies_is_named_with_file_and_line(self):
        cases = [
            ("platform/low/Low.cpp", '#include <cstdio>\n#include "high/High.h"\n',
             "platform/low/Low.cpp:2: includes \"high/High.h\" of tev_high"),
            ("src/high/Extra.cpp", '#include "side/Side.h"\n', "src/high/Extra.cpp:1: includes \"side/Side.h\" of tev_side"),
            ("tests/support/Fixture.h", '#pragma once\n#include "side/Side.h"\n',
             "tests/support/Fixture.h:2 (compiled into test_high): includes \"side/Side.h\" of tev_side"),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                found = problems({name: text})
                self.assertEqual(len(found), 1, found)
                self.assertTrue(found[0].startswith(expected), found[0])

    def test_a_dependency_cycle_fails(self):
        found = problems({"platform/low/CMakeLists.txt": "tev_library(tev_platform_low DEPS tev_high)\n"})
        self.assertIn("dependency cycle through tev_high", found)


if __name__ == "__main__":
    unittest.main()
