"""Tests of tools/plot_surfaces.py on free-surface files written by vantrel itself.

Run with the interpreter that has matplotlib, e.g.
  VANTREL=build/vantrel /usr/bin/python3 -m unittest discover -s tests/tools
"""

import os
import subprocess
import sys
import tempfile
import unittest
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))

import plot_surfaces  # noqa: E402
import vantrel.plots  # noqa: E402  (found beside the tool, as the tool finds it)

VANTREL = os.path.abspath(
    os.environ.get("VANTREL", os.path.join(HERE, "..", "..", "build", "vantrel")))
QUICK = "[P 20\n[A 0.001\n[N 5\n"
SET_A = "10 1 0.5 1 0.5\n"
SET_B = "20 10 0.6 2 1\n"


class PlotSurfaces(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def run_vantrel(self, text):
        path = os.path.join(self.dir.name, "run.in")
        with open(path, "w") as f:
            f.write(text)
        subprocess.run([VANTREL, "run.in"], cwd=self.dir.name, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return os.path.join(self.dir.name, "run.fs")

    def plot(self, fs_path, fmt="png"):
        """[(file name, figure)] of the figures written (the tool lets each go once written)."""
        out = os.path.join(self.dir.name, "plots")
        figures = []
        draw = vantrel.plots.surface_figure

        def kept(*args, **kwargs):
            figures.append(draw(*args, **kwargs))
            return figures[-1]

        with mock.patch.object(vantrel.plots, "surface_figure", kept):
            names = plot_surfaces.plot_file(fs_path, out, fmt)
        return list(zip(names, figures))

    def curves(self, figure):
        """(line style, point count) of every curve of the figure's one axes."""
        (axes,) = figure.axes
        return [(line.get_linestyle(), len(line.get_xdata())) for line in axes.lines]

    def test_sets_with_comparison(self):
        written = self.plot(self.run_vantrel(QUICK + SET_A + SET_B))
        self.assertEqual([os.path.basename(n) for n, _ in written], ["set_1.png", "set_2.png"])
        for name, figure in written:
            self.assertTrue(os.path.getsize(name) > 0)
            # Profile: 0.0 row, 4 CDE rows, 2 drain rows, 4 GHI rows, 1.0 row; comparison: 6.
            self.assertEqual(self.curves(figure), [("-", 12), ("--", 6)])
            self.assertIn("Set", figure.axes[0].get_title())
            self.assertIsNotNone(figure.axes[0].get_legend())

    def test_without_comparison_or_without_profiles(self):
        written = self.plot(self.run_vantrel(QUICK + "[W 0\n" + SET_A + SET_B))
        self.assertEqual([self.curves(f) for _, f in written], [[("-", 12)], [("-", 12)]])
        written = self.plot(self.run_vantrel(QUICK + "[F 0\n" + SET_A + SET_B))
        self.assertEqual([os.path.basename(n) for n, _ in written],
                         ["comparison_1.png", "comparison_2.png"])
        self.assertEqual([self.curves(f) for _, f in written], [[("--", 6)], [("--", 6)]])

    def test_profile_cut_short_by_a_failure(self):
        # A failure stops a profile after its last complete row; the next set follows directly.
        fs_path = self.run_vantrel(QUICK + SET_A + SET_B)
        with open(fs_path) as f:
            text = f.read()
        second = text.index("\n\nSet No. 2")
        first_rows = text.index("\n0.0   1.0", 0) + len("\n0.0   1.0")
        cut = text[: text.index("\n", first_rows + 1)] + text[second:]
        with open(fs_path, "w") as f:
            f.write(cut)
        written = self.plot(fs_path)
        self.assertEqual(self.curves(written[0][1]), [("-", 2)])
        self.assertEqual(self.curves(written[1][1]), [("-", 12), ("--", 6)])

    def test_svg_output(self):
        written = self.plot(self.run_vantrel(QUICK + SET_A), fmt="svg")
        with open(written[0][0]) as f:
            svg = f.read()
        self.assertIn("<svg", svg)
        self.assertIn("Set 1: free surface", svg)

    def test_missing_and_malformed_files_give_a_message(self):
        bad = os.path.join(self.dir.name, "bad.fs")
        with open(bad, "w") as f:
            f.write("\n\nSet No. 1\nx/L     (1-y/h)\n0.0   1.0\n0.5 0.3 oops\n")
        empty = os.path.join(self.dir.name, "empty.fs")
        open(empty, "w").close()
        for path, message in [(os.path.join(self.dir.name, "missing.fs"), "cannot read"),
                              (bad, "bad.fs:6: not a row of two numbers"),
                              (empty, "no free-surface table")]:
            result = subprocess.run([sys.executable, plot_surfaces.__file__, path],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 1, path)
            self.assertIn(message, result.stderr)
            self.assertNotIn("Traceback", result.stderr)


if __name__ == "__main__":
    unittest.main()
