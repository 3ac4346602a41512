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
# Waits for what must happen (a server ready, the check ended) end when it happens; this bound, far
# above any honest run on a loaded machine, only keeps a hung one from holding the run for ever.
HUNG_AFTER = 30 * 60
# The clean-up lets the check's traps stop its servers for this long, then ends them itself.
KILL_AFTER = 60
# The check asks each server once with psql: the call named in $SLOW_CALL (1 in dash, 2 in bash)
# waits for the interrupt, so that the server runs when it comes. It marks that it waits first: a
# shell holds signals back while it starts a command, so an interrupt sent to the group then reaches
# the shell but not the new command, and the shell acts on it only once that command has ended.
PSQL = ('#!/bin/sh\ncalls=$(($(cat "$CALLS") + 1))\necho $calls >"$CALLS"\n'
        f'if [ "$calls" = "$SLOW_CALL" ]; then : >"$WAITING"; exec sleep {HUNG_AFTER}; fi\n'
        'exec {psql} "$@"\n')


def pid_file_lines(pid_file):
    """The whole lines of a server's pid file; none while there is none. initdb's backends make and
    remove one each, and the server adds its lines while it starts."""
    try:
        return pid_file.read_text().split("\n")[:-1]
    except FileNotFoundError:
        return []


def ends(pid, within=HUNG_AFTER):
    """Whether the process ends (a stopped server's last moments are its own)."""
    deadline = time.monotonic() + within
    while time.monotonic() < deadline:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return True
        time.sleep(0.05)
    return False


def end_check(check):
    """Ends the check and waits for it: an interrupt to its group first, so that its traps stop its
    servers, then a kill."""
    for sig, wait in ((signal.SIGINT, KILL_AFTER), (signal.SIGKILL, None)):
        if check.poll() is not None:
            break
        os.killpg(check.pid, sig)
        try:
            check.communicate(timeout=wait)
        except subprocess.TimeoutExpired:
            pass


def stop_servers(tmp, sockets):
    """Stops each throwaway server under tmp that still runs and removes its folders: the socket
    folders named in its pid file, added to `sockets`, and any other named there."""
    for pid_file in tmp.glob("palvenora-pg.*/data/postmaster.pid"):
        lines = pid_file_lines(pid_file)
        if len(lines) > 4 and lines[4]:
            sockets.add(Path(lines[4]))
        if lines and lines[0].isdigit():
            stop_postmaster(int(lines[0]), pid_file.parent)
    for folder in sockets:
        shutil.rmtree(folder, True)


def stop_postmaster(pid, data):
    """Stops the postmaster of `data` as pg_ctl's immediate mode does (SIGQUIT), else kills it; the
    pid is taken only while it is that server (the postmaster works in its data folder)."""
    try:
        if os.readlink(f"/proc/{pid}/cwd") != str(data):
            return
        os.kill(pid, signal.SIGQUIT)
        if not ends(pid, KILL_AFTER):
            os.kill(pid, signal.SIGKILL)
            ends(pid)
    except OSError:  # ended meanwhile, or not ours
        pass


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
        waiting = self.stubs / "waiting"
        waiting.unlink(missing_ok=True)
        env = dict(os.environ, TMPDIR=str(self.tmp), CALLS=str(self.stubs / "calls"), WAITING=str(waiting),
                   SLOW_CALL=str(nth_server) if moment == "running" else "0",
                   PATH=f"{self.stubs}:{os.environ['PATH']}")
        # Started with SIGINT ignored (a background job of a script), the check could not trap it.
        self.check = subprocess.Popen([CHECK], env=env, start_new_session=True, stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT, text=True,
                                      preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
        # In the order they came: the shells run their servers one after the other.
        seen, postmaster = [], None
        deadline = time.monotonic() + HUNG_AFTER
        while time.monotonic() < deadline and self.check.poll() is None:
            seen += [folder for folder in self.servers() if folder not in seen]
            if len(seen) == nth_server:
                data = seen[-1] / "data"
                lines = pid_file_lines(data / "postmaster.pid")
                if len(lines) > 4 and lines[4]:
                    self.sockets.add(Path(lines[4]))
                if moment == "initdb" and data.exists() and not lines:
                    break
                # The server is ready before psql is asked; psql waits once it has marked so.
                if moment == "running" and waiting.exists():
                    self.assertTrue(len(lines) > 7 and lines[7].strip() == "ready", lines)
                    postmaster = int(lines[0])
                    break
            time.sleep(0.01)
        else:
            ended = self.check.poll() is not None
            self.fail(f"the moment never came: {self.check.communicate()[0] if ended else 'the check still runs'}")
        os.killpg(self.check.pid, signal.SIGINT)
        output = self.check.communicate(timeout=HUNG_AFTER)[0]
        self.assertNotEqual(self.check.returncode, 0, output)
        return postmaster, output

    def leave_nothing(self):
        """Whatever the check left, after a failure: the check ended and waited for, its servers
        stopped, their socket folders and the test's folder removed."""
        if self.check is not None:
            end_check(self.check)
        stop_servers(self.tmp, self.sockets)
        shutil.rmtree(self.tmp, True)

    def test_an_interrupt_leaves_no_server_and_no_folder(self):
        for shell, nth_server in (("dash", 1), ("bash", 2)):
            for moment in ("initdb", "running"):
                with self.subTest(shell=shell, moment=moment):
                    (self.stubs / "calls").write_text("0\n")
                    self.tmp = Path(tempfile.mkdtemp(prefix="pg-throwaway-"))
                    self.tmp.chmod(0o755)  # root's server runs as postgres, which must reach its folder
                    self.check, self.sockets = None, set()
                    try:
                        postmaster, output = self.interrupt(nth_server, moment)
                        self.assertEqual(self.servers(), [], output)
                        self.assertEqual([folder for folder in self.sockets if folder.exists()], [], output)
                        if postmaster is not None:
                            self.assertTrue(ends(postmaster), "the server was stopped")
                    finally:
                        self.leave_nothing()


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
        self.addCleanup(stop_servers, tmp, set())  # after a failure on the way
        for folder in (top, tmp):
            folder.chmod(0o755)  # root's server runs as postgres, which must reach its folder
        self.assertGreater(len(str(tmp)), 100)
        for shell in (["dash"], ["bash", "-euo", "pipefail"]):
            with self.subTest(shell=shell[0]):
                result = subprocess.run([*shell, "-c", SESSION, "sh", ROOT / "scripts" / "pg-throwaway.sh"],
                                        env=dict(os.environ, TMPDIR=str(tmp)), capture_output=True, text=True,
                                        timeout=HUNG_AFTER)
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
