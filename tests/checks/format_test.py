#!/usr/bin/env python3
"""scripts/checks/format in small git repositories with this tree's .clang-format."""

import os
import shutil
import subprocess
import unittest
from pathlib import Path

from planted import PlantedTree

ROOT = Path(__file__).resolve().parents[2]
CHECK = ROOT / "scripts" / "checks" / "format"

TIDY = "int twice(int value)\n{\n    return 2 * value;\n}\n"
# Laid out otherwise than .clang-format says (spacing, braces, pointer side).
UNTIDY = "int  thrice(int* value){return 3**value;}\n"
OLD_UNTIDY = "int   once( int value ) { return value; }\n"


class PlantedRepository(PlantedTree, unittest.TestCase):
    def setUp(self):
        self.plant_root("format-")
        self.git("init", "-q", "-b", "main")
        shutil.copy(ROOT / ".clang-format", self.root)
        # An older file that does not follow the layout: only changed lines are held to it.
        self.write("core/Old.cpp", TIDY + OLD_UNTIDY)
        self.commit("start")

    def append(self, path, text):
        self.write(path, (self.root / path).read_text() + text)

    def check(self):
        env = {key: value for key, value in os.environ.items() if key != "FORMAT_BASE"}
        return subprocess.run([CHECK, "--root", self.root], capture_output=True, text=True, env=env)

    def assertPasses(self):
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def assertFailsOn(self, path):
        result = self.check()
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn(path, result.stdout)

    def test_branch_changes_are_held_to_the_layout_and_old_lines_are_not(self):
        self.git("checkout", "-q", "-b", "work")
        self.append("core/Old.cpp", "\n" + TIDY.replace("twice", "again"))
        self.commit("tidy change beside untidy old code")
        self.assertPasses()

        self.append("core/Old.cpp", "\n" + UNTIDY)
        self.assertFailsOn("core/Old.cpp")  # not yet committed
        self.git("checkout", "--", "core/Old.cpp")
        self.write("core/New.cpp", UNTIDY)
        self.commit("untidy change")
        self.assertFailsOn("core/New.cpp")
        self.write("core/Later.cpp", TIDY)
        self.commit("a tidy commit after it does not hide it")
        self.assertFailsOn("core/New.cpp")

    def test_on_main_the_last_commit_counts(self):
        self.append("core/Old.cpp", "\n" + UNTIDY)
        self.commit("untidy on main")
        self.assertFailsOn("core/Old.cpp")
        self.write("core/Later.cpp", TIDY)
        self.commit("tidy on main")
        self.assertPasses()

    def test_a_merge_commit_on_main_is_left_to_its_branch(self):
        self.git("checkout", "-q", "-b", "work")
        self.write("core/Branch.cpp", TIDY)
        self.commit("branch")
        self.git("checkout", "-q", "main")
        self.write("core/Main.cpp", TIDY.replace("twice", "other"))
        self.commit("main moves on")
        self.git("merge", "-q", "--no-ff", "-m", "merge", "work")
        self.assertPasses()


if __name__ == "__main__":
    unittest.main()
