"""cmake --install into a fresh prefix, and pip into a virtual environment: the installed program
and package work on their own."""

import os
import shutil
import subprocess
import sys
import unittest

from support import GOLDEN, ROOT, TempDirTest, read_bytes

BUILD_DIR = os.environ.get("VANTREL_BUILD_DIR", os.path.join(ROOT, "build"))
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")

SMALL_RUN = """
import vantrel
deck = vantrel.Deck(points=20, accuracy=0.01, surface_points=5).add_set(10, 1, 0.5, 1, 0.5)
run = vantrel.run(deck, workdir="small", jobs=1)
print(vantrel.__file__)
print(vantrel.find_binary())
print(run.data.loc[1, "qc_kh"] > 0, len(run.surfaces[0].profile))
"""


def modules(directory):
    return sorted(n for n in os.listdir(directory) if n.endswith(".py"))


class Install(TempDirTest):
    def test_the_installed_program_and_package(self):
        prefix = self.path("prefix")
        # A Python living in the prefix, as a user's virtual environment would be.
        subprocess.run([sys.executable, "-m", "venv", "--without-pip", "--system-site-packages",
                        prefix], check=True)
        subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        program = os.path.join(prefix, "bin", "vantrel")
        self.assertTrue(os.access(program, os.X_OK))

        example = os.path.join(GOLDEN, "example")
        os.mkdir(self.path("example"))
        shutil.copy(os.path.join(example, "example.in"), self.path("example"))
        subprocess.run([program, "example.in"], cwd=self.path("example"), check=True,
                       capture_output=True)
        for ext in ("out", "dat", "fs", "trc"):
            self.assertEqual(read_bytes(self.path("example", f"example.{ext}")),
                             read_bytes(os.path.join(example, f"example.{ext}")), ext)

        # Nothing points at the source tree or the build: the package and the program are
        # found where they were installed.
        environment = {k: v for k, v in os.environ.items() if k not in ("VANTREL", "PYTHONPATH")}
        environment["PATH"] = os.path.join(prefix, "bin") + os.pathsep + "/usr/bin:/bin"
        result = subprocess.run([os.path.join(prefix, "bin", "python3"), "-c", SMALL_RUN],
                                cwd=self.dir, env=environment, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        package, binary, summary = result.stdout.splitlines()
        self.assertTrue(package.startswith(os.path.join(prefix, "lib")), package)
        self.assertEqual(binary, program)
        self.assertEqual(summary, "True 12")
        self.assertEqual(modules(os.path.dirname(package)),
                         modules(os.path.join(ROOT, "python", "vantrel")))

    def test_debians_layout_and_the_program_beside_the_package(self):
        # As `cmake --install build --prefix /usr` would, into a scratch root.
        root = self.path("root")
        subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", "/usr"], check=True,
                       stdout=subprocess.DEVNULL, env=dict(os.environ, DESTDIR=root))
        package_dir = os.path.join(root, "usr", "lib", "python3", "dist-packages")
        self.assertTrue(os.path.isfile(os.path.join(package_dir, "vantrel", "__init__.py")))
        # No VANTREL and no program on PATH: the one installed beside the package is found.
        environment = {k: v for k, v in os.environ.items() if k not in ("VANTREL", "PYTHONPATH")}
        environment.update(PATH="/usr/bin:/bin", PYTHONPATH=package_dir)
        result = subprocess.run(["/usr/bin/python3", "-c", SMALL_RUN], cwd=self.dir,
                                env=environment, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines()[1], os.path.join(root, "usr", "bin", "vantrel"))

    def test_pip_installs_the_package_offline(self):
        # python/pyproject.toml built with the setuptools installed, no index: what a machine
        # without a network can do. From a copy: pip builds inside the source tree.
        venv = self.path("venv")
        subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", venv], check=True)
        source = shutil.copytree(
            os.path.join(ROOT, "python"), self.path("source"),
            ignore=shutil.ignore_patterns("__pycache__", "build", "*.egg-info"))
        result = subprocess.run([os.path.join(venv, "bin", "pip"), "install", "--no-index",
                                 "--no-build-isolation", "--no-cache-dir", source],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        environment = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
        result = subprocess.run(
            [os.path.join(venv, "bin", "python3"), "-c", "import importlib.metadata, vantrel; "
             "print(vantrel.__file__, importlib.metadata.version('vantrel'))"],
            cwd=self.dir, env=environment, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        package, version = result.stdout.split()
        self.assertTrue(package.startswith(os.path.join(venv, "lib")), package)
        self.assertEqual(version, os.environ["VANTREL_PROJECT_VERSION"])
        self.assertEqual(modules(os.path.dirname(package)),
                         modules(os.path.join(ROOT, "python", "vantrel")))


if __name__ == "__main__":
    unittest.main()
