"""The readers on the golden runs, on files the program writes, and on damaged files."""

import math
import unittest.mock

import numpy

from support import FAILING, QUICK, SET, TempDirTest, golden, read_bytes, vantrel


class GoldenRuns(TempDirTest):
    def test_data_file(self):
        data = vantrel.read_dat(golden("series", "dat"))
        self.assertEqual(list(data.columns), ["set", "L_h", "B_h", "L1_h", "b_h", "h1_h", "qc_kh",
                                              "qci_kh", "hf_h", "qd_kh", "failed"])
        self.assertEqual(str(data["set"].dtype), "int64")
        self.assertEqual(str(data["failed"].dtype), "bool")
        self.assertEqual(list(data["failed"]), [False, False, True, False])
        self.assertEqual(data.loc[2, "qci_kh"], 0.000561222)
        self.assertEqual(list(data.loc[1, "L_h":"qd_kh"]),
                         [20, 10, 12, 2, 0.5, 0.487268, 0, 0.519045, 0.665282])

    def test_report(self):
        sets = vantrel.read_out(golden("series", "out"))
        self.assertEqual([s.number for s in sets], [1, 2, 3, 4])
        self.assertEqual([s.point_f for s in sets], ["CE", "CE", "EG", "GI"])
        first, _, failed, last = sets
        self.assertEqual((first.L1_L, first.L1_h, first.points, first.accuracy),
                         (0.5, 10, 200, 0.0001))
        self.assertEqual((first.hf_h, first.qci_kh, first.comparison_qc_kh),
                         (0.50388, None, 1.74964))
        self.assertEqual(first.ghi_header, "yh/(h-h1)")
        self.assertEqual([t.shape for t in (first.cde, first.ghi, first.comparison)], [(11, 2)] * 3)
        self.assertEqual(list(first.cde[0]), [0, 0])
        self.assertEqual(list(first.comparison[-1]), [1, 1])
        self.assertTrue(failed.failed)
        self.assertEqual((failed.max_main_iterations, failed.accuracy, failed.qci_kh),
                         (2, 0.5, 0.000561222))
        self.assertEqual([t.shape for t in (failed.cde, failed.comparison)], [(0, 2)] * 2)
        self.assertEqual((last.ghi_header, last.comparison_qc_kh, last.profile_cut),
                         ("yh/h", None, False))
        self.assertEqual(last.integrals[9], 3.34201)
        frame = vantrel.report_frame(sets)
        self.assertEqual(list(frame["main_iterations"]), [3, 3, 2, 4])
        self.assertTrue(math.isnan(frame.loc[0, "qci_kh"]))

    def test_surfaces_with_and_without_the_report(self):
        def shapes(surfaces):
            return [(s.number, s.profile.shape, s.comparison.shape) for s in surfaces]

        self.assertEqual(shapes(vantrel.read_fs(golden("series", "fs"))),
                         [(1, (22, 2), (11, 2)), (2, (22, 2), (11, 2)), (4, (22, 2), (0, 2))])
        surfaces = vantrel.read_fs(golden("series", "fs"), report=golden("series", "out"))
        self.assertEqual(shapes(surfaces), [(1, (22, 2), (11, 2)), (2, (22, 2), (11, 2)),
                                            (3, (0, 2), (0, 2)), (4, (22, 2), (0, 2))])
        self.assertEqual(list(surfaces[0].profile[11]), [0.6, 0.5])  # the end of the drain
        with self.assertRaisesRegex(vantrel.FormatError, r"series\.fs:1: set 1's profile has 22 "
                                    r"rows, the report's tables 42"):
            vantrel.read_fs(golden("series", "fs"), report=golden("example", "out"))

    def test_trace_keeps_fifteen_digits(self):
        (trace,) = vantrel.read_trc(golden("example", "trc"))
        self.assertEqual(trace.number, 1)
        self.assertEqual(list(trace.passes.columns), list(vantrel.readers.TRC_COLUMNS))
        self.assertEqual(list(trace.passes["i"]), [1, 2, 3, 4])
        self.assertEqual(trace.passes.loc[3, "tc"], 0.0210128055783493)
        self.assertEqual(trace.passes.loc[3, "qc_kh"], 0.348193267936892)


class SwitchedOffTables(TempDirTest):
    def test_every_set_gets_its_own_tables(self):
        deck = vantrel.Deck(**QUICK).add_set(**SET)
        deck.change_settings(comparison=0).add_set(**SET)
        deck.change_settings(free_surfaces=0, comparison=1).add_set(**SET)
        deck.change_settings(comparison=0).add_set(**SET)
        deck.change_settings(**FAILING).add_set(**SET)
        deck.change_settings(free_surfaces=1, comparison=1, accuracy=0.01, max_main_iterations=100)
        deck.add_set(**SET)
        run = vantrel.run(deck, workdir=self.dir)
        self.assertEqual(list(run.data["failed"]), [False] * 4 + [True, False])
        self.assertEqual([(len(s.profile), len(s.comparison)) for s in run.surfaces],
                         [(12, 6), (12, 0), (0, 6), (0, 0), (0, 0), (12, 6)])
        self.assertEqual([s.number for s in run.surfaces], [1, 2, 3, 4, 5, 6])
        # Without the report, set 3's table follows set 2's profile as if it were set 2's.
        alone = vantrel.read_fs(run.surface_path)
        self.assertEqual([(s.number, len(s.profile), len(s.comparison)) for s in alone],
                         [(1, 12, 6), (2, 12, 6), (6, 12, 6)])

    def test_a_profile_cut_short_by_a_failure(self):
        run = vantrel.run(vantrel.Deck(**QUICK).add_set(**SET).add_set(**SET), workdir=self.dir)
        # What a failure at the second CDE point leaves: the rows so far, then the next set.
        for path, row_end, next_set in [(run.report_path, "\n0.2   ", "\n\n*****"),
                                        (run.surface_path, "\n0.1   ", "\n\nSet No. 2")]:
            text = read_bytes(path).decode()
            cut = text.index("\n", text.index(row_end) + 1)
            self.write(path, text[:cut] + text[text.index(next_set, cut):])
        sets = vantrel.read_out(run.report_path)
        self.assertEqual([(s.profile_cut, len(s.cde), len(s.ghi), len(s.comparison)) for s in sets],
                         [(True, 2, 0, 0), (False, 6, 6, 6)])
        surfaces = vantrel.read_fs(run.surface_path, report=sets)
        self.assertEqual([(len(s.profile), len(s.comparison)) for s in surfaces], [(2, 0), (12, 6)])


class SpecialValues(TempDirTest):
    def test_nan_inf_negative_zero_and_three_digit_exponents(self):
        text = read_bytes(golden("example", "dat")).decode()
        header, line, _ = text.split("\n")
        values = "2   1e+020   1e-014   -0   nan   -inf   inf   1.23457e+006   -1.5e-005   0"
        data = vantrel.read_dat(self.write("special.dat",
                                           f"{header}\n{line}\n{values}  Error...\n"))
        row = data.iloc[1]
        self.assertEqual((row["L_h"], row["B_h"], row["h1_h"]), (1e20, 1e-14, -math.inf))
        self.assertEqual(math.copysign(1, row["L1_h"]), -1)
        self.assertTrue(math.isnan(row["b_h"]))
        self.assertEqual((row["qc_kh"], row["qci_kh"], row["hf_h"]), (math.inf, 1.23457e6, -1.5e-5))
        self.assertTrue(row["failed"])

    def test_long_tables_read_exactly_as_float(self):
        # Enough rows for the threaded parser's pieces; 6 digits at every scale the program
        # prints, and 15 or 16 digits, where the parsing changes.
        rng = numpy.random.default_rng(7)
        values = [f"{v:.6g}"
                  for v in rng.uniform(-1, 1, 60000) * 10.0 ** rng.integers(-6, 7, 60000)]
        for extra in (["0.123456789012345", "-98765.4321098765"], ["0.1234567890123456"]):
            with self.subTest(extra=extra):
                texts = [t for t in values + extra if not t.endswith(".0")]
                rows = "".join(f"0.{k + 1}   {t}\n" for k, t in enumerate(texts))
                path = self.write(
                    "long.fs", f"\n\nSet No. 1\nx/L     (1-y/h)\n0.0   1.0\n{rows}1.0   0.0\n\n")
                profile = vantrel.read_fs(path)[0].profile
                self.assertEqual(profile[1:-1, 1].tolist(), [float(t) for t in texts])


def fields(result):
    """A reader's result as plain lists, to compare."""
    if hasattr(result, "to_dict"):
        return result.to_dict("list")
    return [[value.tolist() if isinstance(value, numpy.ndarray) else value
             for value in (getattr(s, name) for name in s.__slots__)] for s in result]


class AtOnceOrLineByLine(TempDirTest):
    # (file, text as the program writes it, what a file from elsewhere may hold instead)
    OTHER = [(("series", "dat"), b"0.496738", b"4.96738e-01"),
             (("series", "out"), b"\n\n*****\nInput set no. 2", b"\n\n\n\n*****\nInput set no. 2"),
             (("series", "fs"), b"\n\nSet No. 2", b"\n\n\nSet No. 2")]
    READ = {"dat": vantrel.read_dat, "out": vantrel.read_out, "fs": vantrel.read_fs}
    AT_ONCE = {"dat": vantrel.whole.read_dat, "fs": lambda data: vantrel.whole.read_fs(data, False),
               "out": lambda data: vantrel.whole.read_out(vantrel.SetReport, data, None, False)}

    def test_both_ways_read_the_same_values(self):
        # A file that the patterns do not take is read line by line; the program's own files
        # both ways, and by the patterns also in stretches of one block or table.
        whole = vantrel.whole
        for (case, ext), written, other in self.OTHER:
            with self.subTest(ext=ext):
                read, data = self.READ[ext], read_bytes(golden(case, ext))
                original = fields(read(golden(case, ext)))
                with unittest.mock.patch.object(whole, "_STRETCH", 1):
                    self.assertEqual(fields(read(golden(case, ext))), original)
                with unittest.mock.patch.object(whole, "read_" + ext,
                                                side_effect=whole.NotWhole):
                    self.assertEqual(fields(read(golden(case, ext))), original)
                changed = data.replace(written, other, 1)
                with self.assertRaises(whole.NotWhole):
                    self.AT_ONCE[ext](changed)
                self.assertEqual(fields(read(self.write("x." + ext, changed))), original)


class DamagedFiles(TempDirTest):
    # (golden file, text to find, its replacement or None to cut the file there, error)
    CASES = [
        (("series", "dat"), "Set_No.", "Set_Number", r"x\.dat:1: expected the data header"),
        (("series", "dat"), "   0.665282", "", r"x\.dat:3: expected 10 values"),
        (("series", "dat"), "0.496738", "0.4967x8", r"x\.dat:2: not a number: '0.4967x8'"),
        (("series", "out"), "\ntg = 1.26462", None,
         r"x\.out:\d+: the file ends where 'tg = ' should follow"),
        (("series", "out"), "Seepage Accuracy = 0.01", "Seepage Accuracy = ",
         r"x\.out:13: not a number: ''"),
        (("series", "out"), "I7 = 2.32269", "I 7 = 2.32269",
         r"x\.out:\d+: expected 'I7 = ', found 'I 7 = 2.32269'"),
        (("series", "out"), "   xh/L2   yh/(h-h1)", "   xh/L2   yh",
         r"x\.out:\d+: expected the GHI column header"),
        # The last number of the heads and of the comparisons' discharges, read together.
        (("example", "out"), "qd/kh = 0.524762", "qd/kh = 0.524762.",
         r"x\.out:34: not a number: '0.524762\.'"),
        (("example", "out"), "qc/kh = 1.91973", "qc/kh = 1.91973n",
         r"x\.out:85: not a number: '1.91973n'"),
        (("series", "fs"), "0.1   0.737616", "0.1   0.737616   2",
         r"x\.fs:7: not a row of two numbers"),
        # Forms of a real that float() reads and the program never writes, in a head, in the
        # rows that pandas reads and in those that float() reads.
        (("series", "out"), "L/h = 20\n", "L/h = +20\n", r"x\.out:5: not a number: '\+20'"),
        (("series", "fs"), "\n0.05   ", "\n.05   ", r"x\.fs:6: not a row of two numbers: '\.05 "),
        (("series", "out"), "\n0.1   0.376349", "\n0.1   3.76349e1",
         r"x\.out:\d+: unexpected line: '0\.1   3\.76349e1'"),
        (("series", "fs"), "x/L     1-y/h", "x/L 1-y/h", r"x\.fs:30: expected 'x/L     1-y/h'"),
        (("series", "fs"), "Set No. 2", "Set No. two", r"x\.fs:43: bad set number"),
        (("example", "trc"), "I9  I10", "I9 I10", r"x\.trc:2: expected the trace header"),
        (("example", "trc"), "   2.92041835290526", "",
         r"x\.trc:9: expected a pass number and 12 values"),
        # Set numbers: each set in its place in the data and the report; the tables and the
        # trace may skip sets, but in order.
        (("series", "dat"), "\n2   ", "\n1   ", r"x\.dat:3: set 1 follows set 1: set numbers "
                                                r"repeated"),
        (("series", "dat"), "\n3   ", "\n5   ", r"x\.dat:4: set 5 follows set 2: set numbers 3 "
                                                r"to 4 missing"),
        (("series", "out"), "Input set no. 2", "Input set no. 3",
         r"x\.out:\d+: set 3 follows set 1: set numbers 2 missing"),
        (("series", "out"), "Input set no. 1", "Input set no. 3",
         r"x\.out:\d+: set 2 follows set 3: set numbers out of order"),
        (("series", "fs"), "Set No. 2", "Set No. 4",
         r"x\.fs:83: set 4 follows set 4: set numbers repeated"),
        (("series", "fs"), "Set No. 2", "Set No. 0",
         r"x\.fs:43: set 0 follows set 1: set numbers out of order"),
    ]

    def test_the_error_names_file_and_line(self):
        readers = {"dat": vantrel.read_dat, "out": vantrel.read_out, "fs": vantrel.read_fs,
                   "trc": vantrel.read_trc}
        for (case, ext), find, replace, error in self.CASES:
            with self.subTest(find=find, replace=replace):
                text = read_bytes(golden(case, ext)).decode()
                self.assertIn(find, text)
                text = (text[: text.index(find)] if replace is None
                        else text.replace(find, replace, 1))
                with self.assertRaisesRegex(vantrel.FormatError, error):
                    readers[ext](self.write(f"x.{ext}", text))

    # (golden file, where to cut: after the first occurrence of this text, or a count of bytes
    # to drop from the end; reader options; the error, None when read)
    CUTS = [
        (("series", "dat"), 3, {}, r"x\.dat:5: the last line has no line feed: the file was cut"),
        (("example", "trc"), 3, {}, r"x\.trc:9: the last line has no line feed"),
        (("example", "out"), "\n0.8   0.7932", {"cut_last": True},
         r"x\.out:\d+: the file ends inside the comparison table of set 1: it was cut"),
        (("example", "out"), "\n0.05   0.33", {},
         r"x\.out:41: the file ends inside the CDE table of set 1"),
        # What a failure in the last set's free surface leaves, or a cut in the last number.
        (("example", "out"), "\n0.05   0.33", {"cut_last": True}, None),
        (("example", "out"), "\n0.05   0.", {"cut_last": True},
         r"x\.out:41: unexpected line: '0.05   0.'"),
        (("example", "fs"), "\n0.0125   0.88", {},
         r"x\.fs:\d+: the file ends inside the profile of set 1"),
        (("example", "fs"), "\n0.0125   0.88", {"cut_last": True}, None),
    ]

    def test_cut_files(self):
        readers = {"dat": vantrel.read_dat, "out": vantrel.read_out, "fs": vantrel.read_fs,
                   "trc": vantrel.read_trc}
        for (case, ext), cut, options, error in self.CUTS:
            with self.subTest(ext=ext, cut=cut, options=options):
                text = read_bytes(golden(case, ext))
                text = text[:-cut] if isinstance(cut, int) else \
                    text[:text.index(cut.encode()) + len(cut)]
                path = self.write(f"x.{ext}", text)
                if error is None:
                    readers[ext](path, **options)
                else:
                    with self.assertRaisesRegex(vantrel.FormatError, error):
                        readers[ext](path, **options)

    def test_a_damaged_row_is_told_before_a_cut_at_the_end(self):
        text = read_bytes(golden("series", "out")).decode().replace("\n0.1   ", "\n0.1 x  ", 1)
        path = self.write("x.out", text[:text.rindex("\n0.5   ")])
        for cut_last in (False, True):
            with self.subTest(cut_last=cut_last):
                with self.assertRaisesRegex(vantrel.FormatError, r"x\.out:39: unexpected line"):
                    vantrel.read_out(path, cut_last=cut_last)

    def test_row_counts_against_the_surface_points(self):
        text = read_bytes(golden("example", "out")).decode()
        cases = [(text, 20, None),
                 (text, 10, r"set 1's CDE table: 21 rows, where 10 surface points give 11"),
                 (text.replace("\n0.1   0.", "\n0.11   0.", 1), None,
                  r"set 1's CDE table: 21 rows, where 20"),
                 (text.replace("\n0.7   0.991407", "", 1), None,
                  r"set 1's CDE table: 20 rows, where 19")]
        for text, points, error in cases:
            with self.subTest(points=points, error=error):
                path = self.write("x.out", text)
                if error is None:
                    self.assertEqual(len(vantrel.read_out(path, surface_points=points)[0].cde), 21)
                else:
                    with self.assertRaisesRegex(vantrel.FormatError, error):
                        vantrel.read_out(path, surface_points=points)

    def test_a_report_read_in_stretches(self):
        # One block a stretch: each is split while the rows of the one before are still read,
        # and a fault of an earlier block, in its tables' rows, is told before any of a later
        # one.
        text = read_bytes(golden("series", "out")).decode()
        whole = fields(vantrel.read_out(golden("series", "out")))
        stretch = unittest.mock.patch.object(vantrel.whole, "_STRETCH", 1)
        later = text.replace("I7 = 2.89131", "I 7 = 2.89131", 1)  # set 2's head
        cases = [(text, None, None),
                 (later, [5, 10, 10, 10], r"x\.out:1: set 1's CDE table: 11 rows, where 5"),
                 (later.replace("\n0.1   0.376349", "\n0.11   0.376349", 1), None,
                  r"x\.out:1: set 1's CDE table: 11 rows, where 10"),
                 (later, None, r"x\.out:105: expected 'I7 = '"),
                 (text, [10, 10], r"x\.out:155: more sets than surface points given")]
        for text, points, error in cases:
            with self.subTest(points=points, error=error), stretch:
                path = self.write("x.out", text)
                if error is None:
                    self.assertEqual(fields(vantrel.read_out(path)), whole)
                else:
                    with self.assertRaisesRegex(vantrel.FormatError, error):
                        vantrel.read_out(path, surface_points=points)

    def test_not_a_text_file(self):
        path = self.write("x.dat", b"Set_No.\xff\xfe\n")
        with self.assertRaisesRegex(vantrel.FormatError, r"x\.dat: not a text file"):
            vantrel.read_dat(path)


if __name__ == "__main__":
    import unittest

    unittest.main()
