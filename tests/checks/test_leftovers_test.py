#!/usr/bin/env python3
"""What a scripts/test run leaves behind, in a planted checkout whose steps are stubs: nothing
outside its build folders, whether it passes or fails: its scratch folders (the runtime folder it
made among them) go at its end, and python's bytecode of the checks' tests stays out of the checkout.
Interrupted (Ctrl-C) while the tests run, it leaves neither their temporary folders nor the pipes of
their LibreOffice. What the tests that take rights away from their files leave, run by an ordinary
user: nothing. And a test that shows file dialogs writes nothing into the user's configuration."""

import os
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from planted import PlantedTree

ROOT = Path(__file__).resolve().parents[2]
BIN = Path(os.environ.get("PALVENORA_BIN_DIR") or ROOT / "build" / "bin")
UNUSED_UID = 65534  # nobody: no user is made for the test
STUBS = {
    "scripts/install-deps": "#!/bin/sh\nexit 0\n",
    "scripts/build": "#!/bin/sh\nexit 0\n",
    "scripts/pg-throwaway.sh": "pg_start() { :; }\npg_stop() { :; }\n",
    "scripts/pcscd-throwaway.sh": "pcscd_start() { :; }\npcscd_stop() { :; }\n",
    # A check that notes the runtime folder it is given, and passes or fails as told.
    "scripts/checks/runtime": '#!/bin/sh\n[ -d "$XDG_RUNTIME_DIR" ] && echo "$XDG_RUNTIME_DIR" >>"$SEEN"\n'
                              'exit "${CHECK_STATUS:-0}"\n',
    # A checks' test that imports its helper, as tests/checks/*_test.py import planted.py.
    "tests/checks/helper.py": "VALUE = 1\n",
    "tests/checks/imports_test.py": "import helper\nassert helper.VALUE == 1\n",
}
# LibreOffice's first start, which scripts/test makes before the tests: only the profile it makes.
SOFFICE = ('#!/bin/sh\nfor a; do case $a in -env:UserInstallation=file://*) '
           'mkdir -p "${a#-env:UserInstallation=file://}/user" ;; esac; done\n')
BUILD_FOLDERS = ("build", "build-asan", "build-fuzz")
# ctest's tests as Ctrl-C finds them: their temporary folders (one left read-only) and a pipe of
# their LibreOffice bound in /tmp, which it makes there whatever TMPDIR says. Says where it runs.
RUNNING_TESTS = """#!/usr/bin/env python3
import os, pathlib, socket, subprocess, time
tmp = pathlib.Path(os.environ["TMPDIR"])
test = tmp / "test_attendance-a1B2c3"
(test / "DB").mkdir(parents=True)
(test / "DB" / "Palvenora.db").write_text("data")
(test / "DB").chmod(0o500)
(tmp / "palvenora-runtime-d4E5f6").mkdir()
socket.socket(socket.AF_UNIX).bind(os.environ["OFFICE_PIPE"])
if os.environ.get("BIND"):  # a folder of the user's bound inside, the mount left by the killed test
    (tmp / "mounted").mkdir()
    subprocess.run(["mount", "--bind", os.environ["BIND"], str(tmp / "mounted")], check=True)
pathlib.Path(os.environ["RUNNING"]).write_text(str(tmp))
time.sleep(120)
"""


def office_pipe():
    """A free name of LibreOffice's kind for a pipe in /tmp; removed after the test."""
    return Path(f"/tmp/OSL_PIPE_{os.getuid()}_SingleOfficeIPC_{os.urandom(16).hex()}")


class PlantedRun(PlantedTree, unittest.TestCase):
    def setUp(self):
        self.plant_root("test-leftovers-")
        self.checkout = self.root / "palvenora"
        self.tmp = self.root / "tmp"
        self.tmp.mkdir()
        self.seen = self.root / "seen"
        self.write("palvenora/scripts/test", (ROOT / "scripts" / "test").read_text())
        for path, text in STUBS.items():
            self.write("palvenora/" + path, text)
        for path in ["scripts/test", "scripts/install-deps", "scripts/build", "scripts/checks/runtime"]:
            (self.checkout / path).chmod(0o755)
        self.write("stubs/soffice", SOFFICE)
        (self.root / "stubs" / "soffice").chmod(0o755)
        self.write("palvenora/build/CTestTestfile.cmake",
                   f'add_test(Imports "{sys.executable}" "{self.checkout}/tests/checks/imports_test.py")\n')

    def files_outside_the_build_folders(self):
        return sorted(str(path.relative_to(self.checkout)) for path in self.checkout.rglob("*")
                      if path.relative_to(self.checkout).parts[0] not in BUILD_FOLDERS)

    def script_env(self, **env):
        clean = {key: value for key, value in os.environ.items()
                 if key not in ("BUILD_DIR", "ASAN_BUILD_DIR", "FUZZ_BUILD_DIR", "XDG_RUNTIME_DIR",
                                "PYTHONDONTWRITEBYTECODE", "PYTHONPYCACHEPREFIX")}
        clean.update(TMPDIR=str(self.tmp), SEEN=str(self.seen), PALVENORA_SKIP_SANITIZE="1", PALVENORA_SKIP_FUZZ="1",
                     PATH=f"{self.root / 'stubs'}:{os.environ['PATH']}")
        return dict(clean, **env)

    def run_test_script(self, **env):
        return subprocess.run([self.checkout / "scripts" / "test"], capture_output=True, text=True,
                              env=self.script_env(**env))

    def test_a_run_leaves_nothing_outside_its_build_folders(self):
        before = self.files_outside_the_build_folders()
        for status in ("0", "1"):
            with self.subTest(check_status=status):
                result = self.run_test_script(CHECK_STATUS=status)
                self.assertEqual(result.returncode, int(status), result.stdout + result.stderr)
                if status == "0":
                    self.assertIn("0 tests failed out of 1", result.stdout, "the checks' test ran")
                made = Path(self.seen.read_text().splitlines()[-1])
                self.assertTrue(made.is_relative_to(self.tmp), made)
                self.assertFalse(made.exists(), "the runtime folder it made is removed")
                self.assertEqual(list(self.tmp.iterdir()), [], "no scratch folder left")
                self.assertEqual(self.files_outside_the_build_folders(), before)

    def interrupt_running_tests(self, command=(), **env):
        """Starts the run (after `command`, if given), interrupts it (Ctrl-C) while ctest runs, with a
        LibreOffice of another program running beside it; its output and the pipes of the killed
        LibreOffice and of the running one."""
        self.write("stubs/ctest", RUNNING_TESTS)
        (self.root / "stubs" / "ctest").chmod(0o755)
        running, left_pipe, live_pipe = self.root / "running", office_pipe(), office_pipe()
        running.unlink(missing_ok=True)  # an earlier run's
        for pipe in (left_pipe, live_pipe):
            self.addCleanup(lambda pipe=pipe: pipe.unlink(missing_ok=True))
        run = subprocess.Popen([*command, self.checkout / "scripts" / "test"], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True, start_new_session=True,
                               env=self.script_env(OFFICE_PIPE=str(left_pipe), RUNNING=str(running), **env))
        self.addCleanup(lambda: run.poll() is None and os.killpg(run.pid, signal.SIGKILL))
        deadline = time.monotonic() + 120
        while not running.exists() and run.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(running.exists(), run.communicate()[0] if run.poll() is not None else "ctest never ran")
        tests_tmp = Path(running.read_text())
        live = socket.socket(socket.AF_UNIX)
        self.addCleanup(live.close)
        live.bind(str(live_pipe))
        live.listen()
        os.killpg(run.pid, signal.SIGINT)
        output = run.communicate(timeout=120)[0]
        self.assertEqual(run.returncode, 130, output)
        self.assertTrue(tests_tmp.is_relative_to(self.tmp) and tests_tmp != self.tmp, tests_tmp)
        return output, left_pipe, live_pipe

    def test_an_interrupted_run_leaves_nothing_of_its_tests(self):
        output, left_pipe, live_pipe = self.interrupt_running_tests()
        self.assertEqual(list(self.tmp.iterdir()), [], output)
        self.assertFalse(left_pipe.exists(), "the killed LibreOffice's pipe is removed")
        self.assertTrue(live_pipe.exists(), "a running LibreOffice's pipe is kept")

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("unshare"), "needs root, to mount in a namespace")
    def test_a_mount_left_inside_keeps_its_files(self):
        kept = self.root / "users-folder"
        kept.mkdir()
        # The kernel lists a mount point with a blank, a tab or a backslash in octal escapes.
        for name in ("tmp", "t mp", "t\tmp", "t\\mp"):
            with self.subTest(tmpdir=name):
                (kept / "notes.txt").write_text("mine")
                self.tmp = self.root / name
                self.tmp.mkdir(exist_ok=True)
                # In a mount namespace of its own, so that the mount goes with the run's last process.
                output, _, _ = self.interrupt_running_tests(["unshare", "-m", "--propagation", "private"],
                                                            BIND=str(kept))
                self.assertEqual((kept / "notes.txt").read_text(), "mine", output)
                self.assertIn("holds a mount: left in place", output)

    def test_a_given_runtime_folder_is_kept(self):
        given = self.root / "runtime"
        given.mkdir(mode=0o700)
        result = self.run_test_script(XDG_RUNTIME_DIR=str(given))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(self.seen.read_text().splitlines(), [str(given)])
        self.assertTrue(given.is_dir())


# The tests that make a file or folder of theirs read-only or unreadable: binary, gtest filter.
TAKING_RIGHTS = [
    ("test_core_forms", "Databases/UnopenedDatabaseTest.TheBoxNamesTheDatabaseAndTheCauseAndNobodyLogsOn/*ReadOnly"),
    ("test_app_forms", "Files/BadSettingsFileTest.IsSetAsideAndSaidBeforeTheSetupWizard/*Unreadable*"),
]


@unittest.skipUnless(os.geteuid() == 0, "needs root, to run the tests as another user")
class TestsAsAnOrdinaryUser(unittest.TestCase):
    """The test binaries of the plain build (PALVENORA_BIN_DIR, else build/bin), run as nobody with a
    temporary folder of their own, which must be empty after they pass."""

    def test_a_test_that_takes_rights_away_leaves_no_folder(self):
        for binary, only in TAKING_RIGHTS:
            with self.subTest(binary=binary):
                if not (BIN / binary).exists():
                    self.skipTest(f"{BIN / binary} is not built")
                if subprocess.run(["runuser", "-u", "nobody", "--", "test", "-x", BIN / binary]).returncode != 0:
                    self.skipTest(f"nobody cannot reach {BIN / binary}")
                scratch = Path(tempfile.mkdtemp(prefix="test-leftovers-user-"))
                self.addCleanup(shutil.rmtree, scratch)
                tmp, home = scratch / "tmp", scratch / "home"
                for folder in (scratch, tmp, home):
                    folder.mkdir(exist_ok=True, mode=0o700)
                    os.chown(folder, UNUSED_UID, UNUSED_UID)
                clean = {key: value for key, value in os.environ.items() if key not in ("XDG_RUNTIME_DIR",)}
                env = dict(clean, TMPDIR=str(tmp), HOME=str(home), QT_QPA_PLATFORM="offscreen", TZ="UTC")
                result = subprocess.run([BIN / binary, f"--gtest_filter={only}"], capture_output=True, text=True,
                                        env=env, cwd=home, user=UNUSED_UID, group=UNUSED_UID, extra_groups=[])
                output = result.stdout + result.stderr
                self.assertEqual(result.returncode, 0, output)
                self.assertNotIn("[  PASSED  ] 0 tests", output, "the filter names tests")
                left = sorted(f"{path.relative_to(tmp)} {stat.filemode(path.lstat().st_mode)}"
                              for path in tmp.rglob("*"))
                self.assertEqual(left, [], "left in the temporary folder")


class TestsKeepToAConfigurationOfTheirOwn(unittest.TestCase):
    """The file dialogs keep their history in QtProject.conf in the configuration folder: a test that
    shows them, run with a home folder of its own, whether or not the session names the home's
    configuration folder, leaves that folder empty, and nothing in the temporary folder."""

    def test_a_test_showing_file_dialogs_writes_nothing_into_the_users_configuration(self):
        binary = BIN / "test_core_forms"
        if not binary.exists():
            self.skipTest(f"{binary} is not built")
        for named in (True, False):
            with self.subTest(xdg_config_home_named=named):
                scratch = Path(tempfile.mkdtemp(prefix="test-leftovers-config-"))
                self.addCleanup(shutil.rmtree, scratch)
                tmp, home = scratch / "tmp", scratch / "home"
                config = home / ".config"
                for folder in (tmp, home, config):
                    folder.mkdir()
                clean = {key: value for key, value in os.environ.items()
                         if key not in ("XDG_CONFIG_HOME", "XDG_RUNTIME_DIR")}
                env = dict(clean, TMPDIR=str(tmp), HOME=str(home), QT_QPA_PLATFORM="offscreen", TZ="UTC")
                if named:
                    env["XDG_CONFIG_HOME"] = str(config)
                result = subprocess.run([binary, "--gtest_filter=FileChooser.TheDialogsListsAreLabelledByTheirCaptions"],
                                        capture_output=True, text=True, env=env, cwd=home)
                output = result.stdout + result.stderr
                self.assertEqual(result.returncode, 0, output)
                self.assertIn("[  PASSED  ] 1 test", output, "the filter names the test")
                self.assertEqual(sorted(str(path.relative_to(config)) for path in config.rglob("*")), [])
                self.assertEqual(sorted(str(path.relative_to(tmp)) for path in tmp.rglob("*")), [])


if __name__ == "__main__":
    unittest.main()
