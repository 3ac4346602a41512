#!/usr/bin/env python3
"""Where scripts/test builds (scripts/test --folders), in a planted checkout: in the checkout when
its owner runs it, in root's own folders when root runs it in another user's checkout (as
`su -c scripts/test` does in the user's own one), so that no file of root's lands in the user's."""

import os
import shutil
import subprocess
import unittest
from pathlib import Path

from planted import PlantedTree

ROOT = Path(__file__).resolve().parents[2]
UNUSED_UID = 65534  # nobody: no user is made for the test


class PlantedCheckout(PlantedTree, unittest.TestCase):
    def setUp(self):
        self.plant_root("test-folders-")
        self.checkout = self.root / "palvenora"
        (self.checkout / "scripts").mkdir(parents=True)
        shutil.copy2(ROOT / "scripts" / "test", self.checkout / "scripts" / "test")

    def folders(self, checkout=None, **env):
        clean = {key: value for key, value in os.environ.items()
                 if key not in ("BUILD_DIR", "ASAN_BUILD_DIR", "FUZZ_BUILD_DIR")}
        result = subprocess.run([(checkout or self.checkout) / "scripts" / "test", "--folders"],
                                capture_output=True, text=True, env=dict(clean, **env))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return [Path(line) for line in result.stdout.splitlines()]

    def give_to(self, uid):
        for folder, subfolders, files in os.walk(self.root):
            for name in [folder] + [os.path.join(folder, entry) for entry in subfolders + files]:
                os.chown(name, uid, uid, follow_symlinks=False)

    def test_its_owner_builds_in_the_checkout(self):
        names = ["build", "build-asan", "build-fuzz"]
        self.assertEqual(self.folders(), [self.checkout / name for name in names])

    @unittest.skipUnless(os.geteuid() == 0, "needs root, to run in a checkout of another owner")
    def test_root_in_another_users_checkout_builds_in_folders_of_its_own(self):
        self.give_to(UNUSED_UID)
        plain, sanitizer, fuzz = self.folders()
        for folder in (plain, sanitizer, fuzz):
            self.assertFalse(folder.is_relative_to(self.checkout), folder)
            self.assertTrue(folder.is_relative_to(Path(os.path.expanduser("~root"))), folder)
        self.assertEqual(len({plain, sanitizer, fuzz}), 3)
        self.assertIn("palvenora", str(plain.parent), "named after the checkout")

        # Given folders are kept.
        given = self.folders(BUILD_DIR="/tmp/given", ASAN_BUILD_DIR="/tmp/given-asan", FUZZ_BUILD_DIR="/tmp/given-fuzz")
        self.assertEqual(given, [Path("/tmp/given"), Path("/tmp/given-asan"), Path("/tmp/given-fuzz")])

        # Another user's checkout of the same name gets folders apart from these.
        other = self.root / "other" / "palvenora"
        shutil.copytree(self.checkout, other)
        self.give_to(UNUSED_UID)
        self.assertNotIn(plain, self.folders(other))

        owners = {path.stat().st_uid for path in [self.root, *self.root.rglob("*")]}
        self.assertEqual(owners, {UNUSED_UID}, "nothing of root's in the checkout")


if __name__ == "__main__":
    unittest.main()
