#!/usr/bin/env python3
"""LibreOffice's first start slowed past two minutes, as beside the sanitizer shards on a loaded
machine: a test that reads a workbook back with it still passes. The test binary is the plain
build's (PALVENORA_BIN_DIR, else build/bin); without it or without LibreOffice the test skips."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BIN = Path(os.environ.get("PALVENORA_BIN_DIR") or ROOT / "build" / "bin")
REAL = shutil.which("soffice")
# Past the two minutes the first start was once allowed.
DELAY_SECONDS = 130
# LibreOffice on PATH: its first start in a new profile (one without user/) waits first, noting the
# profile in $SLOWED; the starts in a copy of the built profile do not wait.
SOFFICE = f'''#!/bin/sh
for a; do
  case $a in
    -env:UserInstallation=file://*)
      profile=${{a#-env:UserInstallation=file://}}
      [ -d "$profile/user" ] || {{ echo "$profile" >>"$SLOWED"; sleep {DELAY_SECONDS}; }} ;;
  esac
done
exec "{REAL}" "$@"
'''


@unittest.skipUnless(REAL, "LibreOffice is not installed")
@unittest.skipUnless((BIN / "test_platform").exists(), f"{BIN}/test_platform is not built")
class SlowFirstStart(unittest.TestCase):
    def test_a_read_back_holds_when_the_first_start_takes_past_two_minutes(self):
        scratch = Path(tempfile.mkdtemp(prefix="office-start-"))
        self.addCleanup(shutil.rmtree, scratch)
        stubs, profile, slowed = scratch / "stubs", scratch / "profile", scratch / "slowed"
        stubs.mkdir()
        (stubs / "soffice").write_text(SOFFICE)
        (stubs / "soffice").chmod(0o755)
        env = dict(os.environ, PATH=f"{stubs}:{os.environ['PATH']}", PALVENORA_OFFICE_PROFILE=str(profile),
                   SLOWED=str(slowed), QT_QPA_PLATFORM="offscreen", CI="true")
        result = subprocess.run([BIN / "test_platform", "--gtest_filter=XlsxWriter.CellsKeepTheirTypesWhenReadBack"],
                                capture_output=True, text=True, env=env)
        output = result.stdout + result.stderr
        self.assertEqual(result.returncode, 0, output)
        self.assertIn("[  PASSED  ] 1 test.", output)
        self.assertEqual(len(slowed.read_text().splitlines()), 1, "the first start, and it alone, was slowed")


if __name__ == "__main__":
    unittest.main()
