#!/usr/bin/env python3
"""scripts/tidy --all on a planted project with this tree's .clang-tidy."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
TIDY = ROOT / "scripts" / "tidy"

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


class PlantedProject(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="tidy-"))
        self.addCleanup(shutil.rmtree, self.root)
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

    def write(self, path, text):
        target = self.root / path
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(text)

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


if __name__ == "__main__":
    unittest.main()
