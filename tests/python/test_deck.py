"""Decks, sweeps and samples: the bounds, the text the program reads, and the program's verdict."""

import math
import os
import re

import numpy

from support import QUICK, SET, TempDirTest, fake_program, vantrel


def deck_error(**values):
    """The ValueError text of adding one set, or None."""
    try:
        vantrel.Deck().add_set(**dict(SET, **values))
    except ValueError as error:
        return str(error)
    return None


class Bounds(TempDirTest):
    # (changes to SET, fragment of the error or None when accepted)
    CASES = [
        (dict(L_h=0), "set 1: L/h = 0.0 must be above 0"),
        (dict(L_h=1e20, b_h=1), None),
        (dict(L_h=math.nextafter(1e20, math.inf)), "L/h = 1.0000000000000002e+20 must be"),
        (dict(B_h=1e8), None),
        (dict(B_h=-1), "B/h = -1.0 must be above 0"),
        (dict(L1_L=1), "L1/L = 1.0 must lie strictly between 0 and 1"),
        (dict(L1_L=0), "L1/L = 0.0"),
        (dict(L_h=20, b_h=10.5), "b/h = 10.5 is above L/h - L1/h = 10.0 (L/h = 20.0, L1/L = 0.5)"),
        (dict(L_h=0.3, L1_L=0.7, b_h=0.3 - 0.7 * 0.3), None),
        (dict(L_h=0.3, L1_L=0.7, b_h=math.nextafter(0.3 - 0.7 * 0.3, 1)),
         "b/h = 0.09000000000000001 is above L/h - L1/h = 0.09 ("),
        (dict(L_h=1 / 3, L1_L=0.1, b_h=1 / 3 - 0.1 / 3), None),
        (dict(b_h=0), "b/h = 0.0 must be above 0"),
        (dict(h1_h=-100), None),
        (dict(h1_h=100), None),
        (dict(h1_h=100.00000000000001), "h1/h = 100.00000000000001 must lie between -100 and 100"),
        (dict(h1_h=-0.0), None),
        (dict(L_h=math.nan), "L/h = nan"),
        (dict(B_h="1"), "B/h = '1' is not a real number"),
        (dict(h1_h=True), "h1/h = True is not a real number"),
    ]

    def test_the_deck_and_the_program_agree_on_every_bound(self):
        for changes, expected in self.CASES:
            with self.subTest(changes):
                error = deck_error(**changes)
                if expected is None:
                    self.assertIsNone(error)
                else:
                    self.assertIn(expected, error or "accepted")
                values = dict(SET, **changes)
                if isinstance(values["B_h"], str) or isinstance(values["h1_h"], bool):
                    continue
                # The same set written straight to a file, as the Deck would write it.
                line = " ".join(repr(float(values[n])) for n in vantrel.deck.RATIOS)
                result = self.run_program("--count-sets", self.write("one.in", line + "\n"))
                self.assertEqual(result.stdout, "1\n" if expected is None else "0\n", line)

    def test_settings_out_of_range_name_the_clamp(self):
        cases = [
            (dict(points=3),
             "points = 3 is below its range 4 to 30000: the program would clamp it to 4"),
            (dict(accuracy=1),
             "accuracy = 1.0 is above its range 1e-14 to 0.5: the program would clamp it to 0.5"),
            (dict(seepage_accuracy=0), "would clamp it to 1e-14"),
            (dict(max_main_iterations=10001), "clamp it to 10000"),
            (dict(surface_points=1), "clamp it to 2"),
            (dict(trace=40000), "trace = 40000 is outside -32767..32767"),
            (dict(accuracy=math.inf), "accuracy = inf is not finite"),
            (dict(points=2.5), "points = 2.5 is not an integer"),
        ]
        for settings, expected in cases:
            with self.subTest(settings):
                with self.assertRaises(ValueError) as caught:
                    vantrel.Deck(**settings)
                self.assertIn(expected, str(caught.exception))
        deck = vantrel.Deck().add_set(**SET).add_set(**SET)
        with self.assertRaisesRegex(ValueError, r"^after set 2: points = 3 is below"):
            deck.change_settings(points=3)
        with self.assertRaisesRegex(ValueError, r"^after set 2: unknown setting 'pionts'"):
            deck.change_settings(pionts=20)
        with self.assertRaisesRegex(ValueError, r"^set 3: points = 1 is below"):
            deck.add_set(**SET, points=1)
        self.assertEqual(len(deck), 2)

    def test_numbers_as_numpy_and_pandas_hand_them_over(self):
        import pandas

        # (a set's changes to SET and its settings, the line the deck writes, or the error)
        cases = [
            (dict(points=100.0), "[P 100"),
            (dict(trace=numpy.bool_(True)), "[T 1"),
            (dict(comparison=numpy.array(False)), "[W 0"),
            (dict(points=numpy.array(40)), "[P 40"),
            (dict(accuracy=numpy.array(0.001)), "[A 0.001"),
            (dict(L_h=numpy.array(20.0), h1_h=numpy.float32(0.25)), "20.0 1.0 0.5 1.0 0.25"),
            (dict(points=100.5), "points = 100.5 is not an integer"),
            (dict(points=numpy.array([40])), "is not an integer"),
            (dict(accuracy=numpy.bool_(True)), "accuracy = True is not a real number"),
            (dict(h1_h=numpy.bool_(True)), "h1/h = True is not a real number"),
        ]
        for changes, expected in cases:
            with self.subTest(changes):
                deck = vantrel.Deck()
                try:
                    deck.add_set(**dict(SET, **changes))
                except ValueError as error:
                    self.assertIn(expected, str(error))
                else:
                    self.assertIn(expected + "\n", deck.text())
        # Rows of a table of ints and reals come as floats: points 20.0, 40.0.
        table = pandas.DataFrame([dict(SET, points=20), dict(SET, points=40)])
        deck = vantrel.Deck()
        for _, row in table.iterrows():
            deck.add_set(**row)
        self.assertEqual(list(deck.frame()["points"]), [20, 40])


class FromTheProgram(TempDirTest):
    def test_the_bounds_and_defaults_are_those_the_program_describes(self):
        # A program that describes other bounds, then is changed: the deck follows it.
        described = self.run_program("--describe").stdout
        script = "cat <<'EOF'\n{}EOF\n"
        binary = fake_program(self.dir, "other", script.format(
            described.replace('"max": 30000', '"max": 100')), describes=False)
        with self.assertRaisesRegex(ValueError, "points = 200 is above its range 4 to 100"):
            vantrel.Deck(points=200, binary=binary)
        self.assertEqual(vantrel.Deck(binary=binary).settings["points"], 500)
        fake_program(self.dir, "other", script.format(
            described.replace('"default": 500', '"default": 600')), describes=False)
        self.assertEqual(vantrel.Deck(binary=binary).settings["points"], 600)
        vantrel.Deck(points=200, binary=binary)
        self.assertEqual(vantrel.settings.defaults()["points"], 500)


class Text(TempDirTest):
    def test_round_trip_through_the_program(self):
        deck = vantrel.Deck(**QUICK, trace=True)
        deck.add_comment("a study with a long comment: " + "word " * 120 + "\nand a second line")
        # Reals that need all 17 digits, and a small and a large one.
        for L_h, B_h in [(10, 0.1 + 0.2), (10 / 3, 1 / 3), (12.5, 2.5e-3), (1234.5, 20)]:
            deck.add_set(L_h=L_h, B_h=B_h, L1_L=0.5, b_h=0.5, h1_h=0.75)
        deck.change_settings(points=30, free_surfaces=0)
        deck.add_set(**SET, comparison=False)
        text = deck.text()
        self.assertTrue(all(len(line.encode()) <= 265 for line in text.splitlines()))
        self.assertIn("[P 30\n[F 0\n[W 0\n", text)
        # Every real of the file reads back to the same double.
        set_lines = [line.split() for line in text.splitlines() if line[0].isdigit()]
        written = [[float(v) for v in line] for line in set_lines]
        expected = [[float(s[n]) for n in vantrel.deck.RATIOS] for s in deck.sets]
        self.assertEqual(written, expected)

        run = vantrel.run(deck, workdir=self.dir)
        self.assertNotIn("Incorrect", run.stdout)
        printed, data = run.printed, run.data
        six = lambda v: float(f"{v:.6g}")  # noqa: E731
        for column in ("L_h", "B_h", "b_h", "h1_h"):
            self.assertEqual(list(printed[column]), [six(s[column]) for s in deck.sets], column)
            self.assertEqual(list(data[column]), [s[column] for s in deck.sets], column)
        self.assertEqual(list(printed["L1_h"]), [six(s["L1_L"] * s["L_h"]) for s in deck.sets])
        self.assertEqual(list(data["L1_h"]), [s["L1_L"] * s["L_h"] for s in deck.sets])
        self.assertEqual(list(data["points"]), [20] * 4 + [30])
        self.assertEqual([r.points for r in run.sets], [20] * 4 + [30])
        self.assertEqual([len(s.profile) for s in run.surfaces], [12] * 4 + [0])
        self.assertEqual([len(s.comparison) for s in run.surfaces], [6] * 4 + [0])
        self.assertEqual(len(run.trace), 5)


class Tables(TempDirTest):
    def test_sets_from_a_dataframe_and_the_frame_of_a_deck(self):
        import pandas

        table = pandas.DataFrame({"L_h": [10, 20, 30], "B_h": 1.0, "L1_L": 0.5, "b_h": 1,
                                  "h1_h": numpy.array([0.25, 0.5, 1]),
                                  "points": numpy.array([20, 20, 40], dtype=numpy.int64)})
        deck = vantrel.Deck(accuracy=0.01).add_sets(table)
        self.assertEqual(deck.text().count("[P "), 2)
        frame = deck.frame()
        self.assertEqual(list(frame.index), [1, 2, 3])
        self.assertEqual(list(frame["points"]), [20, 20, 40])
        self.assertEqual(list(frame["accuracy"]), [0.01] * 3)
        self.assertEqual(list(frame["L_h"]), [10, 20, 30])
        with self.assertRaisesRegex(ValueError, "no column h1_h"):
            vantrel.Deck().add_sets(table.drop(columns="h1_h"))

    def test_columns_of_the_users_own_kept_beside_the_sets(self):
        import pandas

        table = pandas.DataFrame({"case": ["a", "b"], "L_h": [10, 20], "B_h": 1, "L1_L": 0.5,
                                  "b_h": 1, "h1_h": 0.5, "trial": [7, 9]})
        deck = vantrel.Deck().add_set(**SET).add_sets(table)
        frame = deck.frame()
        self.assertEqual(list(frame.columns[-2:]), ["case", "trial"])
        self.assertEqual(frame["case"].tolist(), [None, "a", "b"])
        self.assertEqual(frame.loc[2:, "trial"].tolist(), [7, 9])
        self.assertNotIn("case", deck.text())
        # A misspelt ratio or setting, or a column that run.data has of its own, is refused.
        cases = [("pionts", "column 'pionts' is neither a ratio nor a setting but close to "
                            "'points': rename it to keep it as a column of its own"),
                 ("l_h", "close to 'L_h'"),
                 ("qc_kh", "column 'qc_kh' is one of the columns that run.data adds")]
        for name, message in cases:
            with self.subTest(name), self.assertRaisesRegex(ValueError, message):
                vantrel.Deck().add_sets(table.rename(columns={"trial": name}))


class ReadingInputFiles(TempDirTest):
    # Input files as the program reads them: (text, what the deck must hold)
    FILES = [
        ("; comment\n[P 1000\n[Trace] 1\n20 10 0.5 2 0.5\n20 10\n   0.6 2 0.5   / same\n",
         dict(sets=2, traced=True, points=[1000, 1000], rejected=[])),
        ("[X 5\n10 1 0.5 1 0.5\n10 1 1 1 0.5 ; rejected\n0 1 2 3 4\n[p 010\n10 1e0 .5 1. 0.5\n",
         dict(sets=2, traced=False, points=[500, 8], rejected=[(3, "L1/L"), (4, "L/h")],
              warnings=[(1, "unknown_setting")])),
        # The value against the word: the first number of the next line is the value.
        ("[P600\n10 1 0.5 1 0.5\n20 1 0.5 1 0.5\n",
         dict(sets=1, traced=False, points=[10], rejected=[(2, "L1/L")],
              warnings=[(1, "value_in_setting_word")])),
        ("[N 5\n10 1 0.5 1 0.5\n[A x\n10 1 0.5 1 0.5\n",
         dict(sets=1, traced=False, points=[500], rejected=[],
              warnings=[(3, "setting_ends_reading")])),
        ("[T 0\n[I 1\n10 1 0.5 1 1e\n10 1 0.5 1 0.5\n[T 1\n" + "; " + "x" * 300 + " 1 1\n",
         dict(sets=1, traced=True, points=[500], rejected=[(3, "h1/h"), (6, "L/h")])),
    ]

    def test_the_deck_reads_the_file_as_the_program_does(self):
        for text, expected in self.FILES:
            with self.subTest(text=text):
                path = self.write("case.in", text)
                deck = vantrel.Deck.read(path)
                self.assertEqual(len(deck), expected["sets"])
                self.assertEqual(deck.traced, expected["traced"])
                self.assertEqual(list(deck.frame()["points"]), expected["points"])
                self.assertEqual([(r["line"], r["label"]) for r in deck.rejected],
                                 expected["rejected"])
                self.assertEqual([(w["line"], w["code"]) for w in deck.warnings],
                                 expected.get("warnings", []))
                # The program's own verdict on the same file.
                result = self.run_program(*(["--jobs=1"]), "case.in")
                self.assertEqual(result.stdout.count("For Input Set No."), expected["sets"])
                self.assertEqual(
                    re.findall(r"Incorrect .*? Value\. Ignoring this set", result.stdout),
                    [r["message"] for r in deck.rejected])
                self.assertEqual(os.path.exists(self.path("case.trc")), expected["traced"])
                if expected["sets"]:
                    self.assertEqual([r.points for r in vantrel.read_out(self.path("case.out"))],
                                     expected["points"])
                for ext in ("out", "dat", "fs", "trc"):
                    if os.path.exists(self.path(f"case.{ext}")):
                        os.remove(self.path(f"case.{ext}"))

    def test_the_encodings_that_windows_editors_write(self):
        # Notepad's UTF-8 begins with a byte-order mark, which the program skips.
        files = [(b"[S 0.0001\n10 1 0.5 1 0.5\n", [0.0001]),
                 (b"10 1 0.5 1 0.5\n[S 0.0001\n20 1 0.5 1 0.5\n", [0.01, 0.0001])]
        for text, accuracies in files:
            with self.subTest(text):
                path = self.write("bom.in", b"\xef\xbb\xbf" + text)
                deck = vantrel.Deck.read(path)
                self.assertEqual((len(deck), deck.rejected), (len(accuracies), []))
                self.assertEqual(list(deck.frame()["seepage_accuracy"]), accuracies)
                run = vantrel.run(path)
                self.assertEqual(list(run.data["seepage_accuracy"]), accuracies)
        # UTF-16 (Notepad's "Unicode", PowerShell 5's >): refused, as the program refuses it.
        path = self.write("wide.in", "[P 20\n10 1 0.5 1 0.5\n".encode("utf-16"))
        with self.assertRaisesRegex(vantrel.VantrelError,
                                    "wide.in is UTF-16 text; save it as UTF-8 or ASCII text"):
            vantrel.Deck.read(path)


class Sweep(TempDirTest):
    def test_product_order_and_settings(self):
        sets = list(vantrel.sweep(L_h=[10, 20], B_h=1, L1_L=0.5, b_h=1, h1_h=(0.25, 0.5),
                                  points=[20, 40]))
        self.assertEqual([(s["points"], s["L_h"], s["h1_h"]) for s in sets],
                         [(p, L, h) for p in (20, 40) for L in (10, 20) for h in (0.25, 0.5)])
        deck = vantrel.Deck(accuracy=0.01, surface_points=5).add_sets(sets)
        self.assertEqual(deck.text().count("[P "), 2)
        self.assertEqual(len(deck), 8)

    def test_impossible_combinations_are_refused_or_skipped_by_choice(self):
        arguments = dict(L_h=[2, 10], B_h=1, L1_L=0.5, b_h=[1, 3], h1_h=0.5)
        with self.assertRaisesRegex(ValueError, r"b/h = 3.0 is above L/h - L1/h = 1.0.*"
                                                r"invalid='skip'"):
            list(vantrel.sweep(**arguments))
        kept = list(vantrel.sweep(**arguments, invalid="skip"))
        self.assertEqual([(s["L_h"], s["b_h"]) for s in kept], [(2, 1), (10, 1), (10, 3)])
        # A setting out of range is wrong in every combination: refused even with skip.
        with self.assertRaisesRegex(ValueError, "points = 3 is below its range"):
            list(vantrel.sweep(**arguments, points=[20, 3], invalid="skip"))
        with self.assertRaisesRegex(ValueError, "neither a number nor a sequence"):
            list(vantrel.sweep(L_h="10", B_h=1, L1_L=0.5, b_h=1, h1_h=0.5))


class Sample(TempDirTest):
    LAWS = dict(L_h=vantrel.LogUniform(5, 50), B_h=(0.5, 2), L1_L=vantrel.Normal(0.9, 0.3),
                b_h=vantrel.Normal(3, 3), h1_h=0.5)

    def test_reproducible_and_within_the_program_bounds(self):
        first = list(vantrel.sample(200, seed=7, **self.LAWS))
        self.assertEqual(first, list(vantrel.sample(200, seed=7, **self.LAWS)))
        self.assertNotEqual(first, list(vantrel.sample(200, seed=8, **self.LAWS)))
        self.assertTrue(all(5 <= s["L_h"] <= 50 and 0.5 <= s["B_h"] <= 2 for s in first))
        self.assertEqual({s["h1_h"] for s in first}, {0.5})
        deck = vantrel.Deck().add_sets(first)
        result = self.run_program("--count-sets", deck.write(self.path("mc.in")))
        self.assertEqual(result.stdout, "200\n")

    def test_impossible_laws_are_refused(self):
        with self.assertRaisesRegex(ValueError, r"sample 1: no draw within the bounds in 50 tries "
                                                r"\(the last: b/h = 5"):
            list(vantrel.sample(3, L_h=(1, 2), B_h=1, L1_L=0.5, b_h=(5, 6), h1_h=0, max_draws=50))
        with self.assertRaisesRegex(ValueError, "sample 1: L1/L = 1.5"):
            list(vantrel.sample(1, L_h=10, B_h=1, L1_L=1.5, b_h=1, h1_h=0))
        with self.assertRaisesRegex(ValueError, "needs a value or distribution for h1_h"):
            list(vantrel.sample(1, L_h=10, B_h=1, L1_L=0.5, b_h=1))
        with self.assertRaisesRegex(ValueError, "LogUniform needs 0 < low < high"):
            vantrel.LogUniform(0, 1)
        laws = dict(L_h=10, B_h=1, L1_L=0.5, b_h=1, h1_h=0)
        self.assertEqual(len(list(vantrel.sample(numpy.int64(2), **laws))), 2)
        self.assertEqual(list(vantrel.sample(0, **laws)), [])
        for n in (2.5, 2.0, "2", -1, None):
            with self.subTest(n=n), self.assertRaisesRegex(ValueError, "n must be a whole number"):
                vantrel.sample(n, **laws)  # at the call, before any set is drawn


if __name__ == "__main__":
    import unittest

    unittest.main()
