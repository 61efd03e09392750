"""What the package's tests share: the package on sys.path, the program, small settings."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PACKAGE_DIR = os.path.join(ROOT, "python")
sys.path.insert(0, PACKAGE_DIR)

import vantrel  # noqa: E402,F401  (the tests import it from here)

VANTREL = os.path.abspath(os.environ.get("VANTREL", os.path.join(ROOT, "build", "vantrel")))
os.environ["VANTREL"] = VANTREL
GOLDEN = os.path.join(ROOT, "tests", "golden")
# Light settings: these tests are about files and plumbing, not about the numbers.
QUICK = dict(points=20, accuracy=0.01, surface_points=5)
# Two passes at a coarse accuracy end this set in the pass limit: a failed set.
FAILING = dict(max_main_iterations=2, accuracy=0.5)
SET = dict(L_h=10, B_h=1, L1_L=0.5, b_h=1, h1_h=0.5)


def golden(case, ext):
    """The path of a file of a golden run."""
    return os.path.join(GOLDEN, case, f"{case}.{ext}")


class TempDirTest(unittest.TestCase):
    """A test with a scratch directory self.dir."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vantrel-test-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def write(self, name, text):
        path = self.path(name)
        with open(path, "w" if isinstance(text, str) else "wb") as f:
            f.write(text)
        return path

    def run_program(self, *args, cwd=None):
        """Runs the program itself; returns the CompletedProcess."""
        return subprocess.run([VANTREL, *args], cwd=cwd or self.dir, capture_output=True,
                              text=True, check=False)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def fake_program(directory, name, script, describes=True):
    """An executable shell script standing in for the program; returns its path. With
    describes, the real program answers --describe and --check, as the package asks them
    before a run."""
    path = os.path.join(directory, name)
    forward = f'case "$1" in --describe|--check) exec "{VANTREL}" "$@";; esac\n'
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + (forward if describes else "") + script)
    os.chmod(path, 0o755)
    return path
