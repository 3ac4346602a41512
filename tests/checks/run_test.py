#!/usr/bin/env python3
"""scripts/run in a planted checkout whose steps are stubs: its owner's run installs, builds and
starts the program; root's run in another user's checkout (`su -c scripts/run` in the user's own
one) installs what is missing, builds nothing and names the user who runs scripts/run, so that no
file of root's lands in the user's checkout."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from planted import PlantedTree

ROOT = Path(__file__).resolve().parents[2]
UNUSED_UID = 65534  # nobody: no user is made for the test
# Each step notes itself in $STEPS; the build makes a program that notes its arguments.
STUBS = {
    "scripts/install-deps": '#!/bin/sh\necho "install-deps $*" >>"$STEPS"\n',
    "scripts/build": '#!/bin/sh\necho "build $*" >>"$STEPS"\n'
                     'bin=$(dirname "$0")/../build/bin\nmkdir -p "$bin"\n'
                     'printf \'#!/bin/sh\\necho "palvenora $*" >>"$STEPS"\\n\' >"$bin/palvenora"\n'
                     'chmod +x "$bin/palvenora"\n',
}
BUILT_AND_STARTED = ["install-deps build", "build palvenora palvenora_dist", "palvenora --flag"]


class PlantedCheckout(PlantedTree, unittest.TestCase):
    def setUp(self):
        self.plant_root("run-")
        self.checkout = self.root / "palvenora"
        # Outside the planted root, whose files must all stay the checkout owner's.
        notes = Path(tempfile.mkdtemp(prefix="run-steps-"))
        self.addCleanup(shutil.rmtree, notes)
        self.steps = notes / "steps"
        self.write("palvenora/scripts/run", (ROOT / "scripts" / "run").read_text())
        for path, text in STUBS.items():
            self.write("palvenora/" + path, text)
        for path in ["run", *(Path(path).name for path in STUBS)]:
            (self.checkout / "scripts" / path).chmod(0o755)

    def run_script(self, user=None):
        self.steps.write_text("")
        if user is not None:
            os.chown(self.steps.parent, user, user)
            os.chown(self.steps, user, user)
        clean = {key: value for key, value in os.environ.items() if key != "BUILD_DIR"}
        result = subprocess.run([self.checkout / "scripts" / "run", "--flag"], capture_output=True, text=True,
                                env=dict(clean, STEPS=str(self.steps)), user=user)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return result.stdout, self.steps.read_text().splitlines()

    def give_to(self, uid):
        for folder, subfolders, files in os.walk(self.root):
            for name in [folder] + [os.path.join(folder, entry) for entry in subfolders + files]:
                os.chown(name, uid, uid, follow_symlinks=False)

    def test_its_owner_builds_and_starts_the_program(self):
        # As root: root in a checkout of its own.
        output, steps = self.run_script()
        self.assertEqual(steps, BUILT_AND_STARTED)

    @unittest.skipUnless(os.geteuid() == 0, "needs root, to run in a checkout of another owner")
    def test_root_in_another_users_checkout_installs_and_builds_nothing(self):
        self.give_to(UNUSED_UID)
        output, steps = self.run_script()
        self.assertEqual(steps, ["install-deps build"])
        self.assertIn("run scripts/run as nobody", output)
        self.assertFalse((self.checkout / "build").exists())
        owners = {path.stat().st_uid for path in [self.root, *self.root.rglob("*")]}
        self.assertEqual(owners, {UNUSED_UID}, "nothing of root's in the checkout")

        # The user's own run then builds and starts it.
        output, steps = self.run_script(user=UNUSED_UID)
        self.assertEqual(steps, BUILT_AND_STARTED)
        owners = {path.stat().st_uid for path in [self.root, *self.root.rglob("*")]}
        self.assertEqual(owners, {UNUSED_UID})


if __name__ == "__main__":
    unittest.main()
