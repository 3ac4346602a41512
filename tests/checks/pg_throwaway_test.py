#!/usr/bin/env python3
"""scripts/checks/pg-throwaway interrupted (Ctrl-C, SIGINT to its process group), in each shell it
runs the throwaway server in and at each moment of a server's life: while initdb makes its files and
while the server answers. Its servers are stopped and their folders removed all the same. And the
throwaway server under a long temporary folder whose name has a blank: it answers, and pg_stop
removes its folders, the socket's among them."""

import glob
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CHECK = ROOT / "scripts" / "checks" / "pg-throwaway"
# The check asks each server once with psql: the call named in $SLOW_CALL (1 in dash, 2 in bash)
# waits, so that the server runs when the interrupt comes.
PSQL = ('#!/bin/sh\ncalls=$(($(cat "$CALLS") + 1))\necho $calls >"$CALLS"\n'
        '[ "$calls" = "$SLOW_CALL" ] && sleep 60\nexec {psql} "$@"\n')


def socket_folder(pid_file):
    """The server's socket folder, from its pid file (the fifth line)."""
    return Path(pid_file.read_text().splitlines()[4])


def ends(pid):
    """Whether the process ends (a stopped server's last moments are its own)."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return True
        time.sleep(0.05)
    return False


@unittest.skipUnless(glob.glob("/usr/lib/postgresql/*/bin"), "PostgreSQL's server binaries are not installed")
class InterruptedCheck(unittest.TestCase):
    def setUp(self):
        self.stubs = Path(tempfile.mkdtemp(prefix="pg-throwaway-stubs-"))
        self.addCleanup(shutil.rmtree, self.stubs, True)
        (self.stubs / "psql").write_text(PSQL.format(psql=shutil.which("psql")))
        (self.stubs / "psql").chmod(0o755)
        (self.stubs / "calls").write_text("0\n")

    def servers(self):
        return sorted(self.tmp.glob("palvenora-pg.*"))

    def interrupt(self, nth_server, moment):
        """Starts the check and interrupts it when its nth server (1: dash's, 2: bash's) is at the
        moment; the pid of that server's postmaster when it ran, else None."""
        env = dict(os.environ, TMPDIR=str(self.tmp), CALLS=str(self.stubs / "calls"),
                   SLOW_CALL=str(nth_server) if moment == "running" else "0",
                   PATH=f"{self.stubs}:{os.environ['PATH']}")
        check = subprocess.Popen([CHECK], env=env, start_new_session=True, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True)
        self.addCleanup(lambda: check.poll() is None and os.killpg(check.pid, signal.SIGKILL))
        seen, postmaster = set(), None
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline and check.poll() is None:
            seen.update(self.servers())
            if len(seen) == nth_server:
                folder = sorted(seen, key=lambda path: path.stat().st_mtime if path.exists() else 0)[-1]
                pid_file = folder / "data" / "postmaster.pid"
                if moment == "initdb" and (folder / "data").exists() and not pid_file.exists():
                    break
                if moment == "running" and pid_file.exists() and "ready" in pid_file.read_text():
                    postmaster = int(pid_file.read_text().split()[0])
                    self.sockets.append(socket_folder(pid_file))
                    break
            time.sleep(0.01)
        else:
            self.fail(f"the moment never came: {check.communicate()[0]}")
        os.killpg(check.pid, signal.SIGINT)
        output = check.communicate(timeout=120)[0]
        self.assertNotEqual(check.returncode, 0, output)
        return postmaster, output

    def test_an_interrupt_leaves_no_server_and_no_folder(self):
        for shell, nth_server in (("dash", 1), ("bash", 2)):
            for moment in ("initdb", "running"):
                with self.subTest(shell=shell, moment=moment):
                    (self.stubs / "calls").write_text("0\n")
                    self.tmp = Path(tempfile.mkdtemp(prefix="pg-throwaway-"))
                    self.addCleanup(shutil.rmtree, self.tmp, True)
                    self.tmp.chmod(0o755)  # root's server runs as postgres, which must reach its folder
                    self.sockets = []
                    postmaster, output = self.interrupt(nth_server, moment)
                    self.assertEqual(self.servers(), [], output)
                    self.assertEqual([folder for folder in self.sockets if folder.exists()], [], output)
                    if postmaster is not None:
                        self.assertTrue(ends(postmaster), "the server was stopped")


# Started in the shell, asked, stopped: prints the answer, the server's folder and its socket folder.
SESSION = ('. "$1" && trap pg_stop EXIT && pg_start && psql -X -A -t -d postgres -c "select 1" && echo "$PGTMP" && '
           'psql -X -A -t -d postgres -c "show unix_socket_directories" && pg_stop')


@unittest.skipUnless(glob.glob("/usr/lib/postgresql/*/bin"), "PostgreSQL's server binaries are not installed")
class LongTemporaryFolder(unittest.TestCase):
    def test_a_long_temporary_folder_with_a_blank_serves_and_is_left_empty(self):
        top = Path(tempfile.mkdtemp(prefix="pg throwaway "))
        self.addCleanup(shutil.rmtree, top, True)
        tmp = top / ("a long folder " + "x" * 80)
        tmp.mkdir()
        for folder in (top, tmp):
            folder.chmod(0o755)  # root's server runs as postgres, which must reach its folder
        self.assertGreater(len(str(tmp)), 100)
        for shell in (["dash"], ["bash", "-euo", "pipefail"]):
            with self.subTest(shell=shell[0]):
                result = subprocess.run([*shell, "-c", SESSION, "sh", ROOT / "scripts" / "pg-throwaway.sh"],
                                        env=dict(os.environ, TMPDIR=str(tmp)), capture_output=True, text=True,
                                        timeout=180)
                output = result.stdout + result.stderr
                self.assertEqual(result.returncode, 0, output)
                answer, server, sockets = result.stdout.splitlines()[:3]
                self.assertEqual(answer, "1", output)
                self.assertTrue(Path(server).is_relative_to(tmp), output)
                self.assertFalse(Path(server).exists(), "the server's folder is removed")
                self.assertFalse(Path(sockets).exists(), "the socket's folder is removed")
                self.assertEqual(list(tmp.iterdir()), [])


if __name__ == "__main__":
    unittest.main()
