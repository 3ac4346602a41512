#!/usr/bin/env python3
"""scripts/tidy --all on a planted project, and scripts/checks/tidy on a planted git repository,
with this tree's .clang-tidy."""

import json
import os
import shutil
import subprocess
import unittest
from pathlib import Path

from planted import PlantedTree

ROOT = Path(__file__).resolve().parents[2]
TIDY = ROOT / "scripts" / "tidy"
CHECK = ROOT / "scripts" / "checks" / "tidy"

BASE = "struct Shape {\n    virtual ~Shape() = default;\n    virtual int corners() const { return 0; }\n};\n"
CLEAN = BASE + "struct Square : Shape {\n    int corners() const override { return 4; }\n};\n"
# One finding each, in a source and in a header of the project.
PLANTED = {
    "missing override": ("core/Shapes.cpp", BASE + "struct Square : Shape {\n    int corners() const { return 4; }\n};\n"),
    "a parameter copied for nothing":
        ("core/Shapes.cpp", CLEAN + "#include <string>\nint size(std::string s) { return int(s.size()); }\n"
                                    "int twice(const std::string &t) { const std::string copy = t; return size(copy) * 2; }\n"),
    "finding in a header": ("core/Shapes.h", "#pragma once\n" + BASE + "struct Square : Shape {\n    int corners() const { return 4; }\n};\n"),
}


class PlantedProject(PlantedTree, unittest.TestCase):
    def setUp(self):
        self.plant_root("tidy-")
        shutil.copy(ROOT / ".clang-tidy", self.root)
        (self.root / "build").mkdir()
        self.write("core/Shapes.h", "#pragma once\n")
        self.write("core/Shapes.cpp", CLEAN)
        source = self.root / "core" / "Shapes.cpp"
        (self.root / "build" / "compile_commands.json").write_text(json.dumps([{
            "directory": str(self.root / "build"),
            "command": f"c++ -std=c++20 -I{self.root} -include core/Shapes.h -c {source}",
            "file": str(source),
        }]))

    def tidy(self):
        env = dict(os.environ, BUILD_DIR=str(self.root / "build"), JOBS="1")
        return subprocess.run([TIDY, "--all", "--root", self.root], capture_output=True, text=True, env=env)

    def test_clean_project_passes(self):
        result = self.tidy()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("tidy: clean", result.stdout)

    def test_each_planted_finding_fails_naming_its_file(self):
        for what, (path, text) in PLANTED.items():
            with self.subTest(what):
                self.write(path, text)
                result = self.tidy()
                self.write("core/Shapes.h", "#pragma once\n")
                self.write("core/Shapes.cpp", CLEAN)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(path, result.stdout)


MISSING_OVERRIDE = BASE + "struct Square : Shape {\n    int corners() const { return 4; }\n};\n"


class PlantedBranch(PlantedTree, unittest.TestCase):
    """The check looks only at the sources a branch changes."""

    def setUp(self):
        self.plant_root("tidy-check-")
        self.git("init", "-q", "-b", "main")
        shutil.copy(ROOT / ".clang-tidy", self.root)
        (self.root / ".gitignore").write_text("build/\n")
        # An older source with a finding: it is not this branch's to fix.
        self.write("core/Old.cpp", MISSING_OVERRIDE)
        self.write("core/New.cpp", CLEAN)
        self.commit("start")
        self.write_compile_commands()

    def write_compile_commands(self):
        (self.root / "build").mkdir(exist_ok=True)
        (self.root / "build" / "compile_commands.json").write_text(json.dumps([{
            "directory": str(self.root / "build"),
            "command": f"c++ -std=c++20 -c {self.root / name}",
            "file": str(self.root / name),
        } for name in ("core/Old.cpp", "core/New.cpp")]))

    def check(self):
        env = dict(os.environ, BUILD_DIR=str(self.root / "build"), JOBS="1")
        return subprocess.run([CHECK, "--root", self.root], capture_output=True, text=True, env=env)

    def test_changed_sources_are_checked_and_old_ones_are_not(self):
        self.git("checkout", "-q", "-b", "work")
        self.write("core/New.cpp", CLEAN + "int three() { return 3; }\n")
        self.commit("clean change beside an old finding")
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("tidy: clean", result.stdout)

        self.write("core/New.cpp", MISSING_OVERRIDE)  # not yet committed
        result = self.check()
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("core/New.cpp", result.stdout)
        self.assertNotIn("core/Old.cpp", result.stdout)

    def test_skipped_without_a_build_or_anything_to_compare_with(self):
        self.git("checkout", "-q", "-b", "work")
        self.write("core/New.cpp", MISSING_OVERRIDE)
        self.commit("a finding")
        (self.root / "build" / "compile_commands.json").unlink()
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("nothing checked", result.stdout)

        # The first commit on main has no parent to compare with.
        shutil.rmtree(self.root / ".git")
        self.git("init", "-q", "-b", "main")
        self.commit("start")
        self.write_compile_commands()
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("nothing to compare with", result.stdout)


if __name__ == "__main__":
    unittest.main()
