"""Design charts and free-surface figures, through the API and the command line."""

import contextlib
import io
import os
import subprocess
import sys
from unittest import mock

from support import FAILING, PACKAGE_DIR, QUICK, SET, TempDirTest, vantrel

import vantrel.__main__


def curves(figure):
    """(label, x values, y values) of every curve of the figure's axes."""
    (axes,) = figure.axes
    return [(line.get_label(), list(line.get_xdata()), list(line.get_ydata()))
            for line in axes.lines]


class Charts(TempDirTest):
    def setUp(self):
        super().setUp()
        deck = vantrel.Deck(**QUICK, comparison=0)
        # L/h given out of order: the curves are drawn along x all the same.
        deck.add_sets(vantrel.sweep(L_h=[20, 5, 10], B_h=1, L1_L=0.5, b_h=1, h1_h=[0.5, 0.25]))
        deck.change_settings(**FAILING).add_set(**SET)
        self.run_ = vantrel.run(deck, workdir=self.dir)
        self.assertEqual(int(self.run_.data["failed"].sum()), 1)

    def main(self, *args):
        """The command run in this process (quicker than a new one): (status, stderr)."""
        stderr = io.StringIO()
        with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(stderr):
            try:
                status = vantrel.__main__.main(list(args))
            except SystemExit as end:
                status = end.code
        return status, stderr.getvalue()

    def command(self, *args):
        environment = dict(os.environ, PYTHONPATH=PACKAGE_DIR)
        return subprocess.run([sys.executable, "-m", "vantrel", *args], capture_output=True,
                              text=True, env=environment, cwd=self.dir, check=False)

    def test_one_curve_per_value_failed_sets_counted(self):
        figure = vantrel.design_chart(self.run_, x="L_h", y="qc_kh", by="h1_h")
        data = self.run_.data
        expected = []
        for h1 in (0.25, 0.5):
            rows = data[(data["h1_h"] == h1) & ~data["failed"]].sort_values("L_h")
            expected.append((f"h1/h = {h1:g}", list(rows["L_h"]), list(rows["qc_kh"])))
        self.assertEqual(curves(figure), expected)
        self.assertEqual(expected[1][1], [5, 10, 20])
        axes = figure.axes[0]
        self.assertEqual(axes.get_title(),
                         "qc/kh against L/h\nB/h = 1, L1/L = 0.5, b/h = 1; 1 failed set left out")
        self.assertEqual((axes.get_xlabel(), axes.get_ylabel()), ("L/h", "qc/kh"))
        by_position = vantrel.design_chart(self.run_.data_path, x="h1_h", y="qd_kh", by="L1_L",
                                           aggregate="mean")
        self.assertEqual([c[0] for c in curves(by_position)], ["L1/L = 0.5"])
        with self.assertRaisesRegex(ValueError, "no column 'q_kh'; the columns are L_h, B_h"):
            vantrel.design_chart(self.run_, x="L_h", y="q_kh")

    def test_axes_scales_kinds_and_levels(self):
        from matplotlib.figure import Figure

        ax = Figure().add_subplot()
        vantrel.design_chart(self.run_, "L_h", "qc_kh", by="h1_h", ax=ax, logx=True, logy=True)
        self.assertEqual((ax.get_xscale(), ax.get_yscale(), len(ax.lines)), ("log", "log", 2))
        scatter = vantrel.design_chart(self.run_, "L_h", "qc_kh", by="h1_h", kind="scatter").axes[0]
        self.assertEqual((len(scatter.lines), len(scatter.collections)), (0, 2))
        binned = vantrel.design_chart(self.run_, "h1_h", "qc_kh", by="qd_kh", by_bins=2,
                                      aggregate="mean")
        self.assertEqual(len(binned.axes[0].lines), 2)
        self.assertTrue(curves(binned)[0][0].startswith("qd/kh in ("))
        cases = [
            (dict(by="qd_kh"), "by='qd_kh' has 6 different values, too many for one curve each: "
                               "pass by_bins=K"),
            (dict(kind="bars"), "kind must be 'line' or 'scatter'"),
            (dict(data=self.run_.data.iloc[:0]), r"no set to draw: 0 sets"),
            (dict(data=self.run_.failed), r"no set to draw: 1 sets, 1 of them failed"),
        ]
        with mock.patch.object(vantrel.plots, "MAX_LEVELS", 5):
            for options, message in cases:
                with self.subTest(options=list(options)):
                    arguments = dict(dict(data=self.run_, x="L_h", y="qc_kh"), **options)
                    with self.assertRaisesRegex(ValueError, message):
                        vantrel.design_chart(**arguments)

    def test_one_level_of_an_exact_ratio(self):
        # The printed L1/h over L/h gives 0.299999 for L/h = 71.2345: the deck's value is one level.
        deck = vantrel.Deck(**QUICK).add_sets(
            vantrel.sweep(L_h=[10, 71.2345], B_h=1, L1_L=0.3, b_h=1, h1_h=0.5))
        run = vantrel.run(deck, workdir=self.path("exact"))

        def labels(data):
            return [c[0] for c in curves(vantrel.design_chart(data, "L_h", "qc_kh", by="L1_L"))]

        self.assertEqual(labels(run), ["L1/L = 0.3"])
        self.assertEqual(len(labels(run.data_path)), 2)

    def test_given_axes_come_back(self):
        from matplotlib.axes import Axes
        from matplotlib.figure import Figure

        surface, report = self.run_.surfaces[0], self.run_.sets[0]
        charts = [lambda **ax: vantrel.design_chart(self.run_, "L_h", "qc_kh", by="h1_h", **ax),
                  lambda **ax: vantrel.surface_figure(surface, report=report, **ax)]
        for chart in charts:
            ax = Figure().add_subplot()
            self.assertIs(chart(ax=ax), ax)
            self.assertTrue(ax.lines)
            self.assertIsInstance(chart(), Figure)
            self.assertNotIsInstance(chart(), Axes)

    def test_a_line_only_through_sets_alike_but_in_x(self):
        # B/h varies besides L/h and h1/h, points as well in the second study.
        deck = vantrel.Deck(**QUICK, comparison=0)
        deck.add_sets(vantrel.sweep(L_h=[5, 10], B_h=[1, 2], L1_L=0.5, b_h=1, h1_h=[0.25, 0.5]))
        run = vantrel.run(deck, workdir=self.path("varied"))
        settings = vantrel.Deck(**QUICK).add_sets(vantrel.sweep(L_h=[5, 10], B_h=1, L1_L=0.5,
                                                                b_h=1, h1_h=0.5, points=[20, 30]))
        points = vantrel.run(settings, workdir=self.path("points"))
        # (data, options, the curves' labels and counts of points, or the error)
        cases = [
            (run, dict(by="h1_h"), "the sets of one curve differ in B_h as well as in L_h: a "
                                   "line through them would zig-zag; pass by=.*, aggregate=.* "
                                   "or kind='scatter'"),
            (run, dict(), "differ in B_h, h1_h as well as in L_h"),
            (run.data_path, dict(by="h1_h"), "differ in B_h as well"),
            (points, dict(), "differ in points as well as in L_h"),
            (run, dict(by=["h1_h", "B_h"]),
             [(f"h1/h = {h1}, B/h = {B}", 2) for h1 in (0.25, 0.5) for B in (1, 2)]),
            (run, dict(by="h1_h", aggregate="mean"), [("h1/h = 0.25", 2), ("h1/h = 0.5", 2)]),
            (run.data_path, dict(by="B_h", aggregate="max"), [("B/h = 1", 2), ("B/h = 2", 2)]),
            (run, dict(kind="scatter"), []),
            (run, dict(by=["h1_h", "B_h"], by_bins=2), "by_bins bins one by= column"),
            (run, dict(by="h1_h", aggregate="average"), "aggregate must be one of"),
        ]
        for source, options, expected in cases:
            with self.subTest(source=type(source).__name__, options=options):
                if isinstance(expected, str):
                    with self.assertRaisesRegex(ValueError, expected):
                        vantrel.design_chart(source, "L_h", "qc_kh", **options)
                    continue
                figure = vantrel.design_chart(source, "L_h", "qc_kh", **options)
                self.assertEqual([(c[0], len(c[1])) for c in curves(figure)], expected)
        mean = curves(vantrel.design_chart(run, "L_h", "qc_kh", by="h1_h", aggregate="mean"))
        rows = run.data[run.data["h1_h"] == 0.25].groupby("L_h")["qc_kh"].mean()
        self.assertEqual(mean[0][1:], (list(rows.index), list(rows)))
        title = vantrel.design_chart(run, "L_h", "qc_kh", by="h1_h", aggregate="mean")
        self.assertIn("mean over B/h", title.axes[0].get_title())

    def test_surface_titles_and_failed_sets(self):
        reports, surfaces = self.run_.sets, self.run_.surfaces
        titles = [vantrel.surface_figure(s, report=r).axes[0] for s, r in zip(surfaces, reports)]
        self.assertEqual(titles[0].get_title(),
                         "Set 1: L/h = 20, B/h = 1, L1/L = 0.5, b/h = 1, h1/h = 0.5")
        self.assertEqual([t.texts[0].get_text() for t in titles[-1:]],
                         ["the set failed: no free surface"])
        self.assertEqual(len(titles[0].texts), 0)

    def test_chart_and_plot_commands(self):
        result = self.command("chart", self.run_.data_path, "--x", "L_h", "--y", "qc_kh",
                              "--by", "h1_h", "--out", "chart.svg", "--logx", "--kind", "scatter")
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.path("chart.svg")) as f:
            svg = f.read()
        self.assertIn("h1/h = 0.25", svg)
        self.assertIn("1 failed set left out", svg)
        result = self.command("plot", self.run_.surface_path, "--out", "plots")
        self.assertEqual(result.returncode, 0, result.stderr)
        names = [f"set_{n}.png" for n in range(1, 7)]
        self.assertEqual(result.stdout.split(), [os.path.join("plots", n) for n in names])
        self.assertEqual(sorted(os.listdir(self.path("plots"))), names)
        with open(self.path("plots", "set_1.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_figures_are_let_go_and_sets_chosen(self):
        import gc
        import weakref

        made = []

        def tracked(*args, **kwargs):
            figure = surface_figure(*args, **kwargs)
            made.append(weakref.ref(figure))
            return figure

        surface_figure = vantrel.plots.surface_figure
        with mock.patch.object(vantrel.plots, "surface_figure", tracked):
            names = vantrel.plot_surfaces(self.run_.surface_path, self.path("all"))
        gc.collect()
        self.assertEqual(len(made), 6)
        self.assertEqual([ref() for ref in made], [None] * 6)
        self.assertEqual(names, [self.path("all", f"set_{n}.png") for n in range(1, 7)])
        # (--sets, the figures written, or the error)
        cases = [("1,3,5-6", ["set_1.png", "set_3.png", "set_5.png", "set_6.png"]),
                 ("4", ["set_4.png"]),
                 ("2-3,3", ["set_2.png", "set_3.png"]),
                 ("6,9", "vantrel: no free-surface table for set 9 in "),
                 ("3-1", "--sets: 3-1 is not a set number or a range A-B of them"),
                 ("x", "--sets: x is not a set number")]
        for index, (chosen, expected) in enumerate(cases):
            with self.subTest(chosen):
                out = self.path(f"p{index}")
                status, stderr = self.main("plot", self.run_.surface_path, "--out", out,
                                           "--sets", chosen)
                if isinstance(expected, str):
                    self.assertIn(expected, stderr)
                    self.assertNotEqual(status, 0)
                    continue
                self.assertEqual(status, 0, stderr)
                self.assertEqual(sorted(os.listdir(out)), expected)

    def test_command_errors_are_one_line(self):
        self.write("bad.fs", "\n\nSet No. 1\nx/L     (1-y/h)\n0.0   1.0\n0.5 0.3 oops\n")
        cases = [
            (["chart", self.run_.data_path, "--x", "L_h", "--y", "nope", "--out", "c.png"],
             "vantrel: no column 'nope'"),
            (["chart", self.run_.data_path, "--x", "h1_h", "--y", "qc_kh", "--out", "c.png"],
             "vantrel: the sets of one curve differ in L_h as well as in h1_h"),
            (["chart", "missing.dat", "--x", "L_h", "--y", "qc_kh", "--out", "c.png"],
             "vantrel: missing.dat: cannot read or write: No such file or directory"),
            (["plot", "bad.fs"], "vantrel: bad.fs:6: not a row of two numbers"),
            (["plot", self.run_.surface_path, "--report", self.run_.data_path],
             "expected '*****'"),
        ]
        for args, message in cases:
            with self.subTest(args):
                result = self.command(*args)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)


if __name__ == "__main__":
    import unittest

    unittest.main()
