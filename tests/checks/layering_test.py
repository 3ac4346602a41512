#!/usr/bin/env python3
"""scripts/checks/layering on small planted trees (with this tree's layer table) and on this tree."""

import shutil
import subprocess
import sys
import unittest
from pathlib import Path

from planted import PlantedTree

ROOT = Path(__file__).resolve().parents[2]
CHECK = ROOT / "scripts" / "checks" / "layering"

# Keeps every rule: each kind of folder, relative includes, a moc include, QtGui's QAction,
# forms including lower forms, tests including their own helpers and tests/support.
CLEAN_TREE = {
    "platform/Clock.h": "#include <QDateTime>\n",
    "codepage/Tables.h": '#include "platform/Clock.h"\n',
    "core/Log.h": '#include "platform/Clock.h"\n#include <QAction>\n',
    "core/Log.cpp": '#include "Log.h"\n#include "moc_Log.cpp"\n',
    "core/forms/Box.h": '#include "core/Log.h"\n#include <QDialog>\n',
    "terminals/Link.h": '#include "core/Log.h"\n#include "codepage/Tables.h"\n',
    "terminals/forms/Panel.h": '#include "core/forms/Box.h"\n#include "../Link.h"\n#include <QtWidgets/QLabel>\n',
    "personnel/People.h": '#include "../terminals/Link.h"\n',
    "attendance/Engine.h": '#include "personnel/People.h"\n',
    "attendance/forms/Page.h": '#include "terminals/forms/Panel.h"\n#include <QPrinter>\n',
    "app/main.cpp": '#include "attendance/forms/Page.h"\n#include <QApplication>\n',
    "bench/bench_engine.cpp": '#include "attendance/Engine.h"\n#include "support/Temp.h"\n',
    "tests/support/Temp.h": '#include "attendance/Engine.h"\n',
    "tests/support/forms/Catalog.h": '#include "core/forms/Box.h"\n#include <QWidget>\n',
    "tests/core/Helper.h": '#include "platform/Clock.h"\n',
    "tests/core/LogTest.cpp": '#include "core/Log.h"\n#include "support/Temp.h"\n#include "Helper.h"\n',
    "tests/core/forms/BoxTest.cpp":
        '#include "core/forms/Box.h"\n#include "support/forms/Catalog.h"\n#include "../Helper.h"\n',
    "tests/fuzz/fuzz_link.cpp": '#include "terminals/Link.h"\n',
}

# One include planted on line 2 of a new file of the clean tree: (file, include).
PLANTED = [
    ("core/Above.cpp", '#include "terminals/Link.h"'),
    ("core/Beside.cpp", '#include "codepage/Tables.h"'),
    ("platform/KnowsSystem.cpp", '#include "core/Log.h"'),
    ("terminals/RelativeAbove.cpp", '#include "../personnel/People.h"'),
    ("terminals/NotThereYet.cpp", '#include "attendance/Future.h"'),
    ("core/forms/FormsAbove.cpp", '#include "terminals/forms/Panel.h"'),
    ("core/OwnForms.cpp", '#include "core/forms/Box.h"'),
    ("core/OwnFormsRelative.cpp", '#include "forms/Box.h"'),
    ("core/Window.cpp", "#include <QWidget>"),
    ("core/Application.cpp", "#include <qapplication.h>"),
    ("personnel/ModulePath.cpp", "#include <QtWidgets/QLabel>"),
    ("attendance/Print.cpp", "#include <QPrinter>"),
    ("terminals/Video.cpp", "#include <QVideoWidget>"),
    ("tests/core/AboveTest.cpp", '#include "terminals/Link.h"'),
    ("tests/core/CatalogTest.cpp", '#include "support/forms/Catalog.h"'),
    ("tests/core/WidgetTest.cpp", "#include <QLabel>"),
    ("tests/support/Widgets.h", "#include <QWidget>"),
    ("bench/bench_box.cpp", '#include "core/forms/Box.h"'),
    ("tests/fuzz/fuzz_box.cpp", '#include "core/forms/Box.h"'),
]


class PlantedLayers(PlantedTree, unittest.TestCase):
    def setUp(self):
        self.plant_root("layering-")
        (self.root / "docs").mkdir()
        shutil.copy(ROOT / "docs" / "ARCHITECTURE.md", self.root / "docs")
        for path, text in CLEAN_TREE.items():
            self.write(path, text)

    def check(self):
        return subprocess.run([sys.executable, CHECK, "--root", self.root], capture_output=True, text=True)

    def test_clean_tree_passes(self):
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_each_planted_include_is_reported_at_its_line(self):
        for path, include in PLANTED:
            with self.subTest(path=path):
                self.write(path, "#include <QString>\n" + include + "\n")
                result = self.check()
                (self.root / path).unlink()
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                reported = result.stdout.splitlines()
                self.assertEqual(len(reported), 1, result.stdout)
                self.assertTrue(reported[0].startswith(f"{path}:2: {include}"), reported[0])

    def test_test_folder_without_row_is_reported(self):
        self.write("tests/extra/ExtraTest.cpp", '#include "core/Log.h"\n')
        result = self.check()
        self.assertEqual(result.returncode, 1)
        self.assertIn("tests/extra/ExtraTest.cpp", result.stdout)

    def test_missing_layer_table_stops_the_check(self):
        doc = self.root / "docs" / "ARCHITECTURE.md"
        doc.write_text(doc.read_text().replace("Layer table", "Layers in a table"))
        result = self.check()
        self.assertEqual(result.returncode, 2)
        self.assertIn("Layer table", result.stderr)


class ThisTree(unittest.TestCase):
    def test_this_tree_follows_its_layer_table(self):
        result = subprocess.run([sys.executable, CHECK, "--root", ROOT], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
