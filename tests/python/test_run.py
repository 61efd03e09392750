"""run(): real runs of the program, the Run it returns, and the errors it raises."""

import json
import os
import shutil
from unittest import mock

import numpy

from support import (FAILING, PACKAGE_DIR, QUICK, SET, VANTREL, TempDirTest, fake_program,
                     vantrel)


class Runs(TempDirTest):
    def test_a_deck_with_a_failed_set_and_tracing(self):
        deck = vantrel.Deck(**QUICK, trace=1).add_set(**SET)
        deck.change_settings(**FAILING).add_set(**SET)
        deck.change_settings(accuracy=0.01, max_main_iterations=100).add_set(**dict(SET, h1_h=1))
        run = vantrel.run(deck, workdir=self.path("study"), jobs=2)
        self.assertEqual(run.status, 0)
        self.assertEqual(run.stdout, "For Input Set No. 1 ... saved\nFor Input Set No. 2 ...For "
                                     "Input Set No. 3 ... saved\n\nNo More Input Sets.\n\a\a")
        self.assertIn("2 Main Iterations are already done", run.stderr)
        self.assertEqual(list(run.data["failed"]), [False, True, False])
        self.assertEqual(list(run.failed.index), [2])
        self.assertEqual(list(run.data.index), [1, 2, 3])
        self.assertEqual([s.failed for s in run.sets], [False, True, False])
        self.assertEqual([len(t.passes) for t in run.trace], [s.main_iterations for s in run.sets])
        self.assertEqual([len(s.profile) for s in run.surfaces], [12, 0, 12])
        self.assertEqual(sorted(os.listdir(self.path("study"))),
                         ["run.csv", "run.dat", "run.fs", "run.in", "run.out", "run.run.json",
                          "run.surfaces.csv", "run.trc"])
        self.assertEqual(run.paths["trc"], self.path("study", "run.trc"))

    def test_an_input_file_runs_where_it_lies_or_into_a_workdir(self):
        deck = vantrel.Deck(**QUICK).add_set(**SET)
        path = deck.write(self.path("case.txt"))
        here = vantrel.run(path)
        self.assertEqual(here.data_path, self.path("case.dat"))
        self.assertIsNone(here.trace_path)
        self.assertEqual(here.trace, [])
        os.mkdir(self.path("elsewhere"))
        there = vantrel.run(path, workdir=self.path("elsewhere"))
        self.assertEqual(sorted(os.listdir(self.path("elsewhere"))),
                         ["case.csv", "case.dat", "case.fs", "case.out", "case.run.json",
                          "case.surfaces.csv"])
        self.assertTrue(there.data.equals(here.data))

    def test_names_never_reach_a_shell(self):
        name = "a b;touch INJECTED $(touch INJECTED) `touch INJECTED` 'q\"|&"
        run = vantrel.run(vantrel.Deck(**QUICK).add_set(**SET), workdir=self.path(name), name=name)
        self.assertEqual(len(run.data), 1)
        self.assertTrue(os.path.isfile(self.path(name, name + ".out")))
        self.assertFalse(os.path.exists(self.path(name, "INJECTED")))
        self.assertFalse(os.path.exists("INJECTED"))


class OnlyWhatTheRunWrote(TempDirTest):
    def test_an_earlier_trace_is_not_read_as_this_runs(self):
        traced = vantrel.run(vantrel.Deck(**QUICK, trace=1).add_set(**SET), workdir=self.dir)
        self.assertEqual(len(traced.trace), 1)
        plain = vantrel.run(vantrel.Deck(**QUICK).add_set(**SET), workdir=self.dir)
        self.assertIsNone(plain.trace_path)
        self.assertEqual(plain.trace, [])
        self.assertFalse(os.path.exists(self.path("run.trc")))

    def test_the_files_of_a_run_still_going_are_left_to_it(self):
        import fcntl

        report = self.path("run.out")
        with open(report, "w") as held:
            held.write("a report being written")
            fcntl.flock(held, fcntl.LOCK_EX)  # as a running vantrel holds it
            with self.assertRaisesRegex(vantrel.VantrelError,
                                        "run.out is being written by another run"):
                vantrel.run(vantrel.Deck(**QUICK).add_set(**SET), workdir=self.dir)
        with open(report) as f:
            self.assertEqual(f.read(), "a report being written")

    # (script standing in for the program, the error it must give)
    WRITERS = [
        ("exit 0\n", "without its closing message 'No More Input Sets.'"),
        ("printf '\\nNo More Input Sets.\\n\\a\\a'\n", "vantrel wrote no run.out, run.dat, run.fs"),
        (f"{VANTREL} \"$@\"; rm run.trc\n", "the deck traces, but the run wrote no trace file"),
        (f"{VANTREL} \"$@\"; head -n 2 run.dat > x && mv x run.dat\n",
         "the files do not hold the run's 2 sets: 1 data lines, 2 report blocks"),
        (f"{VANTREL} \"$@\"; echo 1 >> run.csv\n",
         "run.csv has changed since the run ended: it is not the file its run record lists"),
        (f"{VANTREL} \"$@\"; rm run.run.json\n", "the run is unfinished: it left no run record"),
        (f"{VANTREL} \"$@\" | sed 's/For Input Set No. 2 ... saved//'\n",
         "the console shows 1 sets and 0 rejected, vantrel --check reads 2 and 0 in the input"),
    ]

    def test_a_program_that_writes_too_little_is_an_error(self):
        deck = vantrel.Deck(**QUICK, trace=1).add_set(**SET).add_set(**SET)
        for script, message in self.WRITERS:
            with self.subTest(script):
                binary = fake_program(self.dir, "fake", script)
                with self.assertRaises(vantrel.VantrelError) as caught:
                    vantrel.run(deck, workdir=self.path("w"), binary=binary)
                self.assertIn(message, str(caught.exception))
        with self.assertRaisesRegex(vantrel.VantrelError,
                                    "^/bin/true --describe: no description the package reads"):
            vantrel.run(deck, workdir=self.path("w"), binary="/bin/true")

    def test_a_cut_file_told_from_a_failure_in_the_last_surface(self):
        # The last set's report cut inside its CDE table, as a failure there would leave it;
        # the console says that set was saved (a cut file), or not (a failure).
        deck = vantrel.Deck(**QUICK).add_set(**SET).add_set(**SET)
        run = vantrel.run(deck, workdir=self.dir)
        with open(run.report_path) as f:
            text = f.read()
        with open(run.report_path, "w") as f:
            f.write(text[:text.index("0.4   ", text.rindex("CDE")) + 9])
        with self.assertRaisesRegex(vantrel.VantrelError, "run.out has changed since the run"):
            run.sets
        with self.assertRaisesRegex(vantrel.FormatError, "ends inside the CDE table of set 2"):
            vantrel.read_out(run.report_path)
        self.assertEqual([s.profile_cut for s in vantrel.read_out(run.report_path,
                                                                  cut_last=True)],
                         [False, True])


class OneRunAtATime(TempDirTest):
    def test_a_loop_over_one_workdir_keeps_each_runs_results(self):
        levels = (0.25, 0.5, 1)
        runs = [vantrel.run(vantrel.Deck(**QUICK).add_sets(vantrel.sweep(
                    L_h=[10, 20], B_h=1, L1_L=0.5, b_h=1, h1_h=h1)), workdir=self.dir)
                for h1 in levels]
        for h1, run in zip(levels, runs):
            self.assertEqual(run.data["h1_h"].tolist(), [h1, h1])
        self.assertEqual(len({tuple(run.data["qc_kh"]) for run in runs}), 3)
        self.assertEqual(len(runs[-1].sets), 2)
        # The earlier runs' files were written again since: refused, not read as theirs.
        with self.assertRaisesRegex(vantrel.VantrelError, r"run.out has changed since the run "
                                                          r"ended: it is not this run's"):
            runs[0].sets
        with open(runs[-1].surfaces_table_path, "a") as f:
            f.write("\n")
        with self.assertRaisesRegex(vantrel.VantrelError, "run.surfaces.csv has changed since"):
            runs[-1].surfaces

    HOLD = "touch started; while [ ! -e go ]; do sleep 0.01; done; exec {} \"$@\"\n"
    FIRST = ("import json, sys, vantrel\n"
             "run = vantrel.run(vantrel.Deck(points=20, accuracy=0.01, surface_points=5)"
             ".add_set(10, 1, 0.5, 1, 0.25), workdir=sys.argv[1], binary=sys.argv[2])\n"
             "print(json.dumps(run.data['h1_h'].tolist()))\n")

    def test_a_second_run_in_a_workdir_in_use_is_refused(self):
        import json
        import subprocess
        import sys
        import threading
        import time

        holding = fake_program(self.dir, "holding", self.HOLD.format(VANTREL))
        for how in ("thread", "process"):
            with self.subTest(how):
                workdir = self.path(how)
                os.mkdir(workdir)
                go = os.path.join(workdir, "go")
                self.addCleanup(lambda: os.path.exists(go) or open(go, "w").close())
                if how == "thread":
                    first = {}
                    worker = threading.Thread(target=lambda: first.update(run=vantrel.run(
                        vantrel.Deck(**QUICK).add_set(**dict(SET, h1_h=0.25)), workdir=workdir,
                        binary=holding)))
                    worker.start()
                else:
                    worker = subprocess.Popen([sys.executable, "-c", self.FIRST, workdir, holding],
                                              cwd=workdir, stdout=subprocess.PIPE, text=True,
                                              env=dict(os.environ, PYTHONPATH=PACKAGE_DIR))
                while not os.path.exists(os.path.join(workdir, "started")):
                    time.sleep(0.01)
                with self.assertRaisesRegex(vantrel.VantrelError,
                                            f"{workdir} is in use by another run named run"):
                    vantrel.run(vantrel.Deck(**QUICK).add_set(**SET), workdir=workdir)
                other = vantrel.run(vantrel.Deck(**QUICK).add_set(**SET), workdir=workdir,
                                    name="other")
                self.assertEqual(other.data["h1_h"].tolist(), [0.5])
                open(go, "w").close()
                if how == "thread":
                    worker.join()
                    levels = first["run"].data["h1_h"].tolist()
                else:
                    levels = json.loads(worker.communicate()[0])
                self.assertEqual(levels, [0.25])
                self.assertFalse([n for n in os.listdir(workdir) if n.endswith(".lock")])


class Unfinished(TempDirTest):
    # The program's files are complete; then the run is stopped (or stops) before its end.
    AFTER = "{} \"$@\" >/dev/null; touch started; {}\n"
    PYTHON = ("import sys, vantrel\n"
              "vantrel.run(vantrel.Deck(points=20, accuracy=0.01, surface_points=5)"
              ".add_set(10, 1, 0.5, 1, 0.5), workdir=sys.argv[1], binary=sys.argv[2])\n")

    def test_a_run_stopped_before_its_end_leaves_no_file_under_a_runs_name(self):
        import signal
        import subprocess
        import sys
        import time

        deck = vantrel.Deck(**QUICK).add_set(**SET)
        # (how it ends, the script after the program's run, the error, or the signal sent to
        # the Python process that runs it)
        cases = [("timeout", "sleep 30", "did not finish within 0.5 s and was stopped after 0 "
                                         "saved sets; its files were set aside as run.out.partial, "
                                         "run.dat.partial, run.fs.partial"),
                 ("SIGTERM to the program", "kill -TERM $$",
                  "vantrel was ended by signal 15; its files were set aside as run.out.partial"),
                 ("SIGTERM to Python", "sleep 30", signal.SIGTERM),
                 ("Ctrl-C", "sleep 30", signal.SIGINT)]
        for how, script, end in cases:
            with self.subTest(how):
                workdir = self.path(how.replace(" ", "_"))
                os.mkdir(workdir)
                binary = fake_program(workdir, "stops", self.AFTER.format(VANTREL, script))
                if isinstance(end, str):
                    with self.assertRaises(vantrel.VantrelError) as caught:
                        vantrel.run(deck, workdir=workdir, binary=binary, timeout=0.5)
                    self.assertIn(end, str(caught.exception))
                    self.assertEqual(caught.exception.partial, [
                        os.path.join(workdir, f"run.{e}.partial")
                        for e in ("out", "dat", "fs", "csv", "surfaces.csv", "run.json")])
                    with self.assertRaisesRegex(vantrel.VantrelError, "the run did not finish"):
                        caught.exception.run.data
                else:
                    python = subprocess.Popen([sys.executable, "-c", self.PYTHON, workdir, binary],
                                              stderr=subprocess.DEVNULL,
                                              env=dict(os.environ, PYTHONPATH=PACKAGE_DIR))
                    while not os.path.exists(os.path.join(workdir, "started")):
                        time.sleep(0.01)
                    python.send_signal(end)
                    self.assertNotEqual(python.wait(30), 0)
                self.assertEqual(sorted(n for n in os.listdir(workdir) if n.startswith("run.")),
                                 ["run.csv.partial", "run.dat.partial", "run.fs.partial",
                                  "run.in", "run.out.partial", "run.run.json.partial",
                                  "run.surfaces.csv.partial"])
                with self.assertRaises(FileNotFoundError):
                    vantrel.read_dat(os.path.join(workdir, "run.dat"))


class TemporaryDirectories(TempDirTest):
    def test_removed_with_the_run_unless_kept(self):
        import gc

        deck = vantrel.Deck(**QUICK).add_set(**SET)
        run = vantrel.run(deck)
        workdir = run.workdir
        self.assertEqual(len(run.data), 1)
        self.assertTrue(os.path.isfile(run.report_path))
        del run
        gc.collect()
        self.assertFalse(os.path.exists(workdir))
        with vantrel.run(deck) as run:
            self.assertEqual(len(run.sets), 1)
        self.assertFalse(os.path.exists(run.workdir))
        kept = vantrel.run(deck, keep=True)
        self.addCleanup(shutil.rmtree, kept.workdir, ignore_errors=True)
        workdir = kept.workdir
        kept.close()
        del kept
        gc.collect()
        self.assertTrue(os.path.isfile(os.path.join(workdir, "run.out")))
        # A named workdir is the user's: never removed.
        named = vantrel.run(deck, workdir=self.path("named"))
        named.close()
        self.assertTrue(os.path.isfile(self.path("named", "run.out")))


class Reopened(TempDirTest):
    def test_a_finished_run_reopens_from_its_record_and_an_unfinished_one_is_refused(self):
        run = vantrel.run(vantrel.Deck(**QUICK).add_set(**SET).add_set(**SET), workdir=self.dir)
        for path in (self.path("run"), self.path("run.run.json"), self.dir):
            self.assertTrue(vantrel.open_run(path).data.equals(run.data))
        record = self.path("run.run.json")
        with open(record) as f:
            ended = dict(json.load(f), ended="write_failure", status=1)
        cases = [("write_failure", ended, "ended with write_failure"),
                 ("partial", None, "set aside as run.fs.partial"),
                 ("no record", None, "it left no run record")]
        for how, ended, message in cases:
            with self.subTest(how):
                if how == "partial":
                    shutil.copy(self.path("run.fs"), self.path("run.fs.partial"))
                elif how == "no record":
                    os.remove(self.path("run.fs.partial"))
                    os.remove(record)
                else:
                    with open(record, "w") as f:
                        json.dump(ended, f)
                with self.assertRaisesRegex(vantrel.VantrelError, "unfinished.*" + message):
                    vantrel.open_run(self.path("run"))


class TidyData(TempDirTest):
    def test_exact_inputs_settings_and_failed_sets_without_results(self):
        deck = vantrel.Deck(**QUICK).add_set(**dict(SET, L_h=100 / 3, L1_L=0.3))
        deck.change_settings(**FAILING).add_set(**SET)
        run = vantrel.run(deck, workdir=self.dir)
        data = run.data
        self.assertEqual(data.index.name, "set")
        self.assertEqual((data.loc[1, "L_h"], data.loc[1, "L1_L"], data.loc[1, "L1_h"]),
                         (100 / 3, 0.3, 0.3 * (100 / 3)))
        self.assertEqual(run.printed.loc[0, "L_h"], 33.3333)
        self.assertEqual(list(data["max_main_iterations"]), [100, 2])
        self.assertEqual(list(data["failed"]), [False, True])
        self.assertTrue(data.loc[2, ["qc_kh", "qci_kh", "hf_h", "qd_kh"]].isna().all())
        self.assertFalse(numpy.isnan(run.printed.loc[1, "qc_kh"]))
        self.assertIsNone(data.loc[1, "reason"])
        self.assertEqual(data.loc[2, "reason"], "ERROR: 2 Main Iterations are already done... "
                                                "Discountinuing this set...")
        self.assertEqual(data["qc_kh"].count(), 1)

    def test_full_precision_from_the_results_table_with_case_and_passes(self):
        deck = vantrel.Deck(**QUICK).add_sets(vantrel.sweep(L_h=[10, 100 / 3], B_h=1.7,
                                                            L1_L=0.3, b_h=0.05, h1_h=0.5))
        run = vantrel.run(deck, workdir=self.dir)
        data, printed = run.data, run.printed.set_index("set")
        self.assertEqual(list(data.columns[-8:]), ["case", "passes", "qc_kh", "qci_kh", "hf_h",
                                                   "qd_kh", "failed", "reason"])
        for column in ("L_h", "L1_h", "qc_kh", "qci_kh", "hf_h", "qd_kh"):
            # The data file's 6 digits, and more than it has.
            self.assertEqual([float(f"{v:.6g}") for v in data[column]], list(printed[column]))
        self.assertTrue(any(f"{v:.15g}" != f"{v:.6g}" for v in data["qc_kh"]))
        self.assertTrue(set(data["case"]) <= {"CE", "EG", "GI"})
        self.assertEqual(list(data["passes"]), [s.main_iterations for s in run.sets])

    def test_the_users_columns_reach_the_data(self):
        import pandas

        table = pandas.DataFrame([dict(SET, L_h=L_h, label=f"c{L_h}") for L_h in (10, 20, 30)])
        run = vantrel.run(vantrel.Deck(**QUICK).add_sets(table), workdir=self.dir)
        self.assertEqual(run.data["label"].tolist(), ["c10", "c20", "c30"])
        self.assertEqual(run.data.columns.get_loc("label") + 1, run.data.columns.get_loc("case"))
        clashing = vantrel.Deck(**QUICK).add_sets(table.rename(columns={"label": "case"}))
        run = vantrel.run(clashing, workdir=self.dir)
        with self.assertWarnsRegex(vantrel.VantrelWarning, "column 'case' has the name"):
            self.assertTrue(set(run.data["case"]) <= {"CE", "EG", "GI"})

    def test_surfaces_as_one_long_table_and_a_sweep_as_an_array(self):
        deck = vantrel.Deck(**QUICK).add_sets(vantrel.sweep(L_h=[10, 20], B_h=1, L1_L=[0.3, 0.5],
                                                            b_h=1, h1_h=0.5))
        run = vantrel.run(deck, workdir=self.dir)
        surfaces = run.surface_frame()
        self.assertEqual(list(surfaces.columns), ["set", "table", "x", "y"])
        self.assertEqual(surfaces.groupby(["set", "table"], observed=True).size().tolist(),
                         [12, 6] * 4)
        self.assertEqual(surfaces.iloc[0][["x", "y"]].tolist(), [0.0, 1.0])
        # The table's values to the last bit are the .fs file's at 6 digits, set by set.
        printed = vantrel.read_fs(run.surface_path, report=run.sets)
        self.assertEqual([s.number for s in run.surfaces], [s.number for s in printed])
        for exact, shown in zip(run.surfaces, printed):
            for kind in ("profile", "comparison"):
                numpy.testing.assert_allclose(getattr(exact, kind), getattr(shown, kind),
                                              rtol=5e-6, atol=5e-7)
        self.assertFalse(numpy.array_equal(run.surfaces[0].profile, printed[0].profile))

    def test_a_sweep_as_an_array_over_ratios_and_settings_holes_and_all(self):
        try:
            import xarray  # noqa: F401
        except ImportError:
            self.skipTest("xarray is not installed")
        # b/h = 3 does not fit a cell of L/h = 2: a hole in the grid.
        deck = vantrel.Deck(**QUICK).add_sets(vantrel.sweep(
            L_h=[2, 10], B_h=1, L1_L=0.5, b_h=[1, 3], h1_h=0.5, points=[20, 30], invalid="skip"))
        run = vantrel.run(deck, workdir=self.dir)
        array = run.to_xarray()
        self.assertEqual(dict(array.sizes), {"L_h": 2, "b_h": 2, "points": 2})
        point = dict(L_h=10, b_h=3, points=30)
        self.assertEqual(float(array["qc_kh"].sel(point)), run.data.loc[6, "qc_kh"])
        self.assertEqual(int(array["set"].sel(point)), 6)
        hole = array.sel(L_h=2, b_h=3)
        self.assertTrue(hole["qc_kh"].isnull().all())
        self.assertEqual((hole["set"].values.tolist(), hole["failed"].values.tolist()),
                         ([0, 0], [False, False]))
        self.assertEqual(array["failed"].dtype, bool)
        self.assertEqual((array["qc_kh"].attrs["long_name"], array["qc_kh"].attrs["units"]),
                         ("qc/kh", "1"))
        self.assertIn("discharge", array["qc_kh"].attrs["description"])
        self.assertEqual(array["b_h"].attrs["long_name"], "b/h")
        version = self.run_program("--version").stdout.strip()
        self.assertEqual(array.attrs["program"], version)
        self.assertEqual((array.attrs["B_h"], array.attrs["accuracy"], array.attrs["holes"]),
                         (1.0, 0.01, 2))
        twice = vantrel.run(vantrel.Deck(**QUICK).add_sets([SET, SET, dict(SET, L_h=20)]),
                            workdir=self.path("twice"))
        with self.assertRaisesRegex(ValueError, "sets 1 and 2 are at the same L_h: one value "
                                                "per point of the grid"):
            twice.to_xarray()

    def test_rejected_sets_are_listed_and_numbers_kept(self):
        text = "[P 20\n[A 0.01\n[N 5\n10 1 0.5 1 0.5\n10 1 1 1 0.5\n20 1 0.5 1 0.5\n0 1 1 1 1\n"
        run = vantrel.run(self.write("hand.in", text))
        self.assertEqual(list(run.data["L_h"]), [10, 20])
        self.assertEqual(run.rejected.to_dict("records"), [
            {"after_set": 1, "line": 5, "message": "Incorrect L1/L Value. Ignoring this set"},
            {"after_set": 2, "line": 7, "message": "Incorrect L/h Value. Ignoring this set"}])
        # A deck's set that the program rejects (here past the deck's own check) is warned of,
        # and the later sets keep their own inputs.
        deck = vantrel.Deck(**QUICK).add_set(**SET)
        with mock.patch.object(vantrel.settings.Description, "ratio_error", return_value=None):
            deck.add_set(**dict(SET, L1_L=1.0))
        deck.add_set(**dict(SET, L_h=20))
        with self.assertWarnsRegex(vantrel.VantrelWarning,
                                   "rejects line 5 of the deck: Incorrect L1/L Value"):
            run = vantrel.run(deck, workdir=self.path("deck"))
        self.assertEqual(list(run.data["L_h"]), [10, 20])
        self.assertEqual(list(run.rejected["line"]), [5])


class Reprs(TempDirTest):
    def test_a_run_and_its_long_lists_show_themselves_briefly(self):
        deck = vantrel.Deck(**QUICK, trace=1).add_sets([dict(SET, L_h=10 + n) for n in range(8)])
        deck.change_settings(**FAILING).add_set(**SET)
        run = vantrel.run(deck, workdir=self.dir)
        self.assertEqual(repr(run), f"<vantrel.Run status 0: 9 sets (1 failed) in {self.dir}>")
        # (the list of 9, the start of its text, its end)
        cases = [(run.sets, "[<SetReport 1: L/h = 10, B/h = 1, L1/L = 0.5, b/h = 1, h1/h = 0.5; "
                            "qc/kh = ", ", <SetReport 9: L/h = 10, B/h = 1, L1/L = 0.5, b/h = 1, "
                                        "h1/h = 0.5; failed>]"),
                 (run.surfaces, "[<Surface 1: profile 12 rows, comparison 6 rows>, ",
                  ", <Surface 8: profile 12 rows, comparison 6 rows>, <Surface 9: no table>]"),
                 (run.trace, "[<Trace 1: ", ", <Trace 9: 2 passes>]"),
                 (deck.sets, "[{'L_h': 10.0, 'B_h': 1.0, 'L1_L': 0.5, 'b_h': 1.0, 'h1_h': 0.5}, ",
                  ", {'L_h': 17.0, 'B_h': 1.0, 'L1_L': 0.5, 'b_h': 1.0, 'h1_h': 0.5}, "
                  "{'L_h': 10.0, 'B_h': 1.0, 'L1_L': 0.5, 'b_h': 1.0, 'h1_h': 0.5}]")]
        for items, start, end in cases:
            with self.subTest(type(items[0]).__name__):
                text = repr(items)
                self.assertTrue(text.startswith(start), text)
                self.assertTrue(text.endswith(end), text)
                self.assertEqual(text.count(", ... 3 more ..., "), 1)
                self.assertEqual(items, list(items))
        self.assertEqual(repr(run.sets[:2]).count("SetReport("), 2)  # a slice is a plain list


class Running(TempDirTest):
    def test_a_timeout_is_an_error_of_its_own(self):
        slow = fake_program(self.dir, "slow", f"{VANTREL} \"$@\" >/dev/null; printf 'For Input "
                                              f"Set No. 1 ...'; sleep 30\n")
        with self.assertRaises(vantrel.RunTimeout) as caught:
            vantrel.run(vantrel.Deck(**QUICK).add_set(**SET), workdir=self.path("w"),
                        binary=slow, timeout=0.5)
        error = caught.exception
        self.assertIsInstance(error, vantrel.VantrelError)
        self.assertIsInstance(error, TimeoutError)
        self.assertIn("did not finish within 0.5 s", str(error))

    def test_numpy_integers_and_whole_numbers(self):
        deck = vantrel.Deck(**dict(QUICK, points=numpy.int64(20))).add_sets([SET] * 3)
        seen = []
        run = vantrel.run(deck, workdir=self.dir, jobs=numpy.int64(2),
                          progress=lambda done, total: seen.append((done, total)))
        self.assertEqual(len(run.data), 3)
        self.assertEqual(seen[-1], (3, 3))
        self.assertEqual(seen, sorted(seen))
        self.assertEqual(len(vantrel.run(deck, workdir=self.dir, jobs=numpy.array(4096)).data), 3)
        message = "jobs must be a whole number from 1 to 4096"
        for jobs in (0, 1.5, "2", True, 4097):
            with self.subTest(jobs=jobs), self.assertRaisesRegex(ValueError, message):
                vantrel.run(deck, workdir=self.dir, jobs=jobs)
        with self.assertRaisesRegex(ValueError, "timeout must be a number of seconds above 0"):
            vantrel.run(deck, workdir=self.dir, timeout=0)


class Errors(TempDirTest):
    def test_the_executable_not_found(self):
        deck = vantrel.Deck().add_set(**SET)
        missing = self.path("no", "vantrel")
        cases = [
            ({"binary": missing}, {"VANTREL": VANTREL}, f"binary argument names {missing!r}"),
            ({}, {"VANTREL": missing}, f"VANTREL environment variable names {missing!r}"),
            ({}, {"VANTREL": "", "PATH": self.dir},
             "no binary argument was given, the VANTREL environment variable is not set, there "
             "is no vantrel on PATH and none at "),
        ]
        for arguments, environment, message in cases:
            with self.subTest(environment), mock.patch.dict(os.environ, environment):
                with self.assertRaises(vantrel.ExecutableNotFound) as caught:
                    vantrel.run(deck, workdir=self.dir, **arguments)
                self.assertIn(message, str(caught.exception))
                self.assertIsInstance(caught.exception, FileNotFoundError)
        # Found on PATH when nothing else names it.
        with mock.patch.dict(os.environ, {"VANTREL": "", "PATH": os.path.dirname(VANTREL)}):
            self.assertEqual(vantrel.find_binary(), VANTREL)

    def test_status_one_raises_with_the_program_message(self):
        os.mkdir(self.path("run.out"))
        with self.assertRaises(vantrel.VantrelError) as caught:
            vantrel.run(vantrel.Deck(**QUICK).add_set(**SET), workdir=self.dir)
        self.assertEqual(str(caught.exception), "Unable to Open File run.out for Output.")
        self.assertEqual(caught.exception.status, 1)
        # An input named like the trace file that it switches on: refused before the first set.
        deck = vantrel.Deck(**QUICK).add_set(**SET).change_settings(trace=1).add_set(**SET)
        path = deck.write(self.path("case.trc"))
        with self.assertRaises(vantrel.VantrelError) as caught:
            vantrel.run(path)
        message = "Unable to Open File case.trc for Trace Output."
        self.assertEqual(str(caught.exception), message)
        self.assertEqual(caught.exception.stdout, message + "\n")
        self.assertFalse(os.path.exists(self.path("case.dat")))

    def test_a_missing_input_and_misplaced_options(self):
        with self.assertRaisesRegex(FileNotFoundError, "no input file"):
            vantrel.run(self.path("none.in"))
        with self.assertRaisesRegex(ValueError, "chunk_sets splits a distributed run"):
            vantrel.run(vantrel.Deck().add_set(**SET), chunk_sets=2)


if __name__ == "__main__":
    import unittest

    unittest.main()
