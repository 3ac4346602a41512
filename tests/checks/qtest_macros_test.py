#!/usr/bin/env python3
"""scripts/checks/qtest-macros on small planted trees and on this tree."""

import subprocess
import sys
import unittest
from pathlib import Path

from planted import PlantedTree

ROOT = Path(__file__).resolve().parents[2]
CHECK = ROOT / "scripts" / "checks" / "qtest-macros"

HEAD = "#include <QtTest/QTest>\n#include <gtest/gtest.h>\n"
# What GoogleTest sources may use of QtTest: waits, a spy, and macro names in comments and texts.
ALLOWED = HEAD + """TEST(Waits, Allowed)
{
    ASSERT_TRUE(QTest::qWaitFor([] { return true; }, 100));
    QTest::qWait(1);
    QSignalSpy spy(&object, &QObject::destroyed);
    // QVERIFY(x) would record nothing here
    /* QCOMPARE(a, b) neither */
    EXPECT_EQ(name, "QFAIL(text)");
    EXPECT_EQ(raw, R"(QTRY_VERIFY(done))");
    EXPECT_EQ(count, 1'000'000); // QVERIFY(separators)
    EXPECT_TRUE(rules.qCompare(a, b) && Rules::qVerify(a));
}
"""
# One call each, on line 4 of a GoogleTest source, with what the check reports.
PLANTED = [
    ("QVERIFY(ready);", "QVERIFY"),
    ("QVERIFY2(ready, \"why\");", "QVERIFY2"),
    ("QVERIFY_THROWS_EXCEPTION(std::exception, run());", "QVERIFY_THROWS_EXCEPTION"),
    ("QCOMPARE(a, b);", "QCOMPARE"),
    ("QCOMPARE\n(x, 1);", "QCOMPARE"),
    ("QCOMPARE_EQ(a, b);", "QCOMPARE_EQ"),
    ("QTRY_VERIFY(ready);", "QTRY_VERIFY"),
    ("QTRY_VERIFY_WITH_TIMEOUT(ready, 100);", "QTRY_VERIFY_WITH_TIMEOUT"),
    ("QTRY_COMPARE (a, b);", "QTRY_COMPARE"),
    ("QTRY_COMPARE_WITH_TIMEOUT(a, b, 100);", "QTRY_COMPARE_WITH_TIMEOUT"),
    ("QFAIL(\"no\");", "QFAIL"),
    ("QSKIP(\"later\");", "QSKIP"),
    ("QEXPECT_FAIL(\"\", \"known\", Continue);", "QEXPECT_FAIL"),
    # Digit separators are not quotes of a character literal.
    ("int n = 1'000; QVERIFY(x == 1); int m = 2'000;", "QVERIFY"),
    # The functions behind the macros, called directly.
    ("QTest::qCompare(a, 1, \"a\", \"1\", __FILE__, __LINE__);", "QTest::qCompare"),
    ("QTest::qCompare<int>(a, 1, \"a\", \"1\", __FILE__, __LINE__);", "QTest::qCompare"),
    ("QTest::qVerify(ok, \"ok\", \"\", __FILE__, __LINE__);", "QTest::qVerify"),
    ("using namespace QTest; qVerify(ok, \"ok\", \"\", __FILE__, __LINE__);", "QTest::qVerify"),
    ("QTest::qFail(\"no\", __FILE__, __LINE__);", "QTest::qFail"),
]


class PlantedTests(PlantedTree, unittest.TestCase):
    def setUp(self):
        self.plant_root("qtest-macros-")
        self.write("tests/core/WaitsTest.cpp", ALLOWED)
        # Outside tests/ and without GoogleTest: not a test source.
        self.write("core/Notes.h", "#define QVERIFY(x) x\n")
        # A build folder's copies are not sources.
        self.write("build/tests/core/CopyTest.cpp", HEAD + "QVERIFY(copy);\n")

    def check(self):
        return subprocess.run([sys.executable, CHECK, "--root", self.root], capture_output=True, text=True)

    def test_waits_comments_and_texts_pass(self):
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_each_planted_macro_is_reported_at_its_line(self):
        for path in ["tests/core/PlantedTest.cpp", "tests/support/Planted.h", "bench/gtest_planted.cpp"]:
            for call, reported in PLANTED:
                with self.subTest(path=path, call=call):
                    self.write(path, HEAD + "void f()\n" + call + "\n")
                    result = self.check()
                    (self.root / path).unlink()
                    self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                    self.assertEqual(result.stdout.splitlines(), [f"{path}:4: {reported}"])


class ThisTree(unittest.TestCase):
    def test_this_tree_uses_googletest_assertions_only(self):
        result = subprocess.run([sys.executable, CHECK, "--root", ROOT], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
