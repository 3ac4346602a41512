#!/usr/bin/env python3
"""scripts/test's steps, in a planted checkout whose steps are stubs that note themselves: every step
runs even when an earlier one failed, the run fails at its end naming each step that failed (and a
step that needs a failed one as skipped), each sanitizer shard is said as it ends, and LibreOffice's
profile is made before any test runs."""

import os
import stat
import subprocess
import sys
import unittest
from pathlib import Path

from planted import PlantedTree

ROOT = Path(__file__).resolve().parents[2]
SHARD_BINARIES = ("test_terminals", "test_terminals_forms", "test_readers")
# A test binary of the sanitizer build: notes its shard, prints gtest's closing lines, and fails
# when it is the shard named in FAILING_SHARD.
SHARD = ('#!/bin/sh\nname=$(basename "$0").$GTEST_SHARD_INDEX\necho "$name of $GTEST_TOTAL_SHARDS" >>"$STEPS"\n'
         'echo "[==========] 3 tests from 2 test suites ran. (5 ms total)"\n'
         'if [ "$name" = "${FAILING_SHARD:-}" ]; then echo "[  FAILED  ] Planted.FailsIn$name"; exit 1; fi\n'
         'echo "[  PASSED  ] 3 tests."\n')
STUBS = {
    "scripts/install-deps": "#!/bin/sh\nexit 0\n",
    "scripts/build": '#!/bin/sh\necho build >>"$STEPS"\nmkdir -p "$(dirname "$0")/../build"\n'
                     'exit "${BUILD_STATUS:-0}"\n',
    "scripts/pg-throwaway.sh": "pg_start() { :; }\npg_stop() { :; }\n",
    "scripts/pcscd-throwaway.sh": "pcscd_start() { :; }\npcscd_stop() { :; }\n",
    "scripts/checks/early": '#!/bin/sh\necho "check early" >>"$STEPS"\nexit "${EARLY_CHECK_STATUS:-0}"\n',
    "scripts/checks/late": '#!/bin/sh\necho "check late" >>"$STEPS"\n',
    # Programs found on PATH; cmake fails to build the folder named in $FAILING_BUILD.
    "stubs/cmake": '#!/bin/sh\nif [ "$1" = --build ]; then echo "cmake --build $(basename "$2")" >>"$STEPS"\n'
                   '[ "$(basename "$2")" != "${FAILING_BUILD:-}" ]\n'
                   'else echo "cmake -B $(basename "$4")" >>"$STEPS"; fi\n',
    "stubs/ctest": '#!/bin/sh\necho ctest >>"$STEPS"\n',
    # Makes the profile it is pointed at, as LibreOffice's first start does.
    "stubs/soffice": '#!/bin/sh\nfor a; do case $a in -env:UserInstallation=file://*) '
                     'mkdir -p "${a#-env:UserInstallation=file://}/user" ;; esac; done\n'
                     'echo soffice >>"$STEPS"\n',
    **{f"palvenora/build-asan/bin/{name}": SHARD for name in SHARD_BINARIES},
    **{f"palvenora/build-fuzz/bin/fuzz_{name}": f'#!/bin/sh\necho fuzz_{name} >>"$STEPS"\n'
       for name in ("frame_reader", "record_list")},
}
SANITIZER_RUN = "sanitizer run of the terminal tests and the file readers"


def steps_in_order(skipped=()):
    """The notes of a whole run, but for the shards (their order is the machine's)."""
    steps = ["build", "soffice", "check early", "check late", "cmake -B build-asan", "cmake --build build-asan",
             "cmake -B build-fuzz", "cmake --build build-fuzz", "fuzz_frame_reader", "fuzz_record_list", "ctest"]
    return [step for step in steps if step not in skipped]


class PlantedSteps(PlantedTree, unittest.TestCase):
    def setUp(self):
        self.plant_root("test-steps-")
        self.checkout = self.root / "palvenora"
        self.tmp = self.root / "tmp"
        self.tmp.mkdir()
        self.steps = self.root / "steps"
        self.write("palvenora/scripts/test", (ROOT / "scripts" / "test").read_text())
        for path, text in STUBS.items():
            self.write(path if path.startswith(("stubs/", "palvenora/")) else "palvenora/" + path, text)
        for path in self.root.rglob("*"):
            if path.is_file() and path.read_text().startswith("#!"):
                path.chmod(path.stat().st_mode | stat.S_IXUSR)

    def run_test_script(self, **env):
        self.steps.write_text("")
        clean = {key: value for key, value in os.environ.items()
                 if key not in ("BUILD_DIR", "ASAN_BUILD_DIR", "FUZZ_BUILD_DIR", "PALVENORA_SKIP_SANITIZE",
                                "PALVENORA_SKIP_FUZZ", "PALVENORA_OFFICE_PROFILE", "JOBS")}
        clean.update(TMPDIR=str(self.tmp), STEPS=str(self.steps),
                     PATH=f"{self.root / 'stubs'}:{os.path.dirname(sys.executable)}:{os.environ['PATH']}")
        result = subprocess.run([self.checkout / "scripts" / "test"], capture_output=True, text=True,
                                env=dict(clean, **env))
        notes = self.steps.read_text().splitlines()
        shards = sorted(note for note in notes if note.startswith(SHARD_BINARIES))
        others = [note for note in notes if not note.startswith(SHARD_BINARIES)]
        return result, others, shards

    def test_every_step_runs_and_the_summary_names_each_that_failed(self):
        cases = [
            # what fails, the environment, the steps not run, the summary's lines
            ("a check", {"EARLY_CHECK_STATUS": "1"}, (), ["failed: early"]),
            ("a sanitizer shard", {"FAILING_SHARD": "test_readers.0"}, (), [f"failed: {SANITIZER_RUN}"]),
            ("the sanitizer build", {"FAILING_BUILD": "build-asan"}, ("shards",),
             ["failed: sanitizer build of the terminal tests and the file readers",
              f"skipped: {SANITIZER_RUN} (its build failed)"]),
            ("the build", {"BUILD_STATUS": "1"}, ("ctest",), ["failed: build", "skipped: ctest (the build failed)"]),
            ("the build and a check", {"BUILD_STATUS": "1", "EARLY_CHECK_STATUS": "1"}, ("ctest",),
             ["failed: build", "failed: early", "skipped: ctest (the build failed)"]),
        ]
        for what, env, not_run, said in cases:
            with self.subTest(failing=what):
                result, steps, shards = self.run_test_script(JOBS="2", **env)
                output = result.stdout + result.stderr
                self.assertEqual(result.returncode, 1, output)
                self.assertEqual(steps, steps_in_order(skipped=not_run), output)
                self.assertEqual(len(shards), 0 if "shards" in not_run else 2 * len(SHARD_BINARIES), shards)
                summary = result.stderr[result.stderr.index("== the run failed"):].splitlines()[1:]
                self.assertEqual([line.strip() for line in summary], said, output)

    def test_a_failing_shard_is_said_as_it_ends_and_its_output_is_shown(self):
        result, _, _ = self.run_test_script(JOBS="2", FAILING_SHARD="test_readers.0")
        self.assertRegex(result.stdout, r"(?m)^-- test_readers\.0: FAILED \(exit status 1\), 3 tests, \d+\.\d s$")
        self.assertRegex(result.stdout, r"(?m)^-- test_readers\.1: 3 tests, \d+\.\d s$")
        self.assertIn("-- test_readers.0\n[==========] 3 tests from 2 test suites ran. (5 ms total)\n"
                      "[  FAILED  ] Planted.FailsIntest_readers.0\n", result.stdout)
        self.assertLess(result.stdout.index("-- test_readers.0: FAILED"),
                        result.stdout.index("[  FAILED  ] Planted.FailsIntest_readers.0"),
                        "said as it ends, before the logs are shown")

    def test_a_passing_run_under_more_jobs_than_cores(self):
        result, steps, shards = self.run_test_script(JOBS="16")
        output = result.stdout + result.stderr
        self.assertEqual(result.returncode, 0, output)
        self.assertEqual(steps, steps_in_order(), output)
        self.assertIn("== every step passed", result.stdout)
        # The shards are capped at 8, and each is said as it ends.
        self.assertEqual(shards, sorted(f"{name}.{shard} of 8" for name in SHARD_BINARIES for shard in range(8)))
        for name in SHARD_BINARIES:
            for shard in range(8):
                self.assertRegex(result.stdout, rf"(?m)^-- {name}\.{shard}: 3 tests, \d+\.\d s$")

    def test_the_office_profile_is_made_before_the_checks_and_tests_and_removed_at_the_end(self):
        # LibreOffice is started in a new profile in the run's own folder, which is renamed into place.
        self.write("stubs/soffice", STUBS["stubs/soffice"] + 'ls "$PALVENORA_OFFICE_PROFILE" >>"$STEPS"\n')
        self.write("palvenora/scripts/checks/late", '#!/bin/sh\nls "$PALVENORA_OFFICE_PROFILE" >>"$STEPS"\n')
        result, steps, _ = self.run_test_script(JOBS="2")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(steps[:6], ["build", "soffice", "building", "sample", "check early", "profile"])
        self.assertEqual(list(self.tmp.iterdir()), [], "removed at the end")

if __name__ == "__main__":
    unittest.main()
