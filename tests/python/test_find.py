"""find(): the search of vantrel --find through the package, each root checked by forward runs."""

import functools

import pandas

from support import TempDirTest, vantrel

CELL = dict(B_h=1, L1_L=0.5, b_h=1)
find = functools.partial(vantrel.find, jobs=2)  # the machine is shared with other tests


def forward(ratio, values, **fixed):
    """The results of forward runs at each value of ratio, the others fixed."""
    deck = vantrel.Deck(free_surfaces=0, comparison=0)
    for value in values:
        deck.add_set(**dict(fixed, **{ratio: value}))
    with vantrel.run(deck, jobs=2, progress=False) as run:
        return run.data


class Find(TempDirTest):
    def assert_crosses(self, row, ratio, result, target, **fixed):
        """Forward runs at the root's two ends lie on the two sides of the target."""
        ends = forward(ratio, [row[ratio + "_low"], row[ratio + "_high"]], **fixed)[result]
        self.assertLessEqual(min(ends), target)
        self.assertGreaterEqual(max(ends), target)

    def test_one_root_none_and_the_jittery_fall(self):
        found = find("L_h", ("qc_kh", 0.3), (3, 300), h1_h=0.5, **CELL)
        self.assertEqual(list(found["kind"]), ["root"])
        self.assertEqual(list(found.columns[:4]), ["set", "line", "kind", "L_h"])
        self.assertFalse(found["jitter"][0])
        self.assertEqual(list(found["resolved"]), [True])
        self.assert_crosses(found.iloc[0], "L_h", "qc_kh", 0.3, h1_h=0.5, **CELL)
        # The search's samples beside the rows: the 65 of its one pass, over the whole range.
        samples = found.attrs["samples"]
        self.assertEqual(len(samples), 65)
        self.assertEqual(set(samples["status"]), {"solved"})
        self.assertTrue(samples["answer"].all())
        self.assertEqual((samples["L_h"].iat[0], samples["L_h"].iat[-1]), (3, 300))

        # hf/h = 0.95 is met once on the rise and many times on the jittery fall: two rows.
        found = find("h1_h", ("hf_h", 0.95), (0, 1.75), L_h=10, **CELL)
        self.assertEqual(list(found["kind"]), ["root", "root"])
        self.assertEqual(list(found["jitter"]), [False, True])
        self.assertEqual(list(found["resolved"]), [True, False])
        rise, fall = found.iloc[0], found.iloc[1]
        self.assertLess(rise["h1_h"], 1.1)
        self.assertGreater(fall["h1_h_high"] - fall["h1_h_low"], 1e-3)
        for row in (rise, fall):
            self.assert_crosses(row, "h1_h", "hf_h", 0.95, L_h=10, **CELL)

        none = find("L_h", ("qc_kh", 0.9), (3, 300), h1_h=0.5, **CELL)
        self.assertEqual(list(none["kind"]), ["none"])
        self.assertIn("qc_kh from", none["note"][0])

    def test_a_frame_of_cases_keeps_its_columns_and_index_and_gives_each_its_roots(self):
        cases = pandas.DataFrame({"id": ["near", "far"], "h1_h": [0.5, 0.75], "B_h": [1, 2]},
                                 index=[7, 3])
        found = find("L_h", ("qc_kh", 0.3), (3, 300), cases, L1_L=0.5, b_h=1,
                     workdir=self.path("cases"))
        self.assertEqual(list(found.index), [7, 3])
        self.assertEqual(list(found["id"]), ["near", "far"])
        for label, case in cases.iterrows():
            alone = vantrel.find("L_h", ("qc_kh", 0.3), (3, 300), h1_h=case["h1_h"],
                                 B_h=case["B_h"], L1_L=0.5, b_h=1, jobs=1)
            self.assertEqual(found.loc[label, "L_h"], alone["L_h"][0])
            # Each case's samples under its own label, as the search alone gives them.
            mine = found.attrs["samples"].loc[label].reset_index(drop=True)
            theirs = alone.attrs["samples"].reset_index(drop=True)
            pandas.testing.assert_frame_equal(mine.drop(columns=["set", "line"]),
                                              theirs.drop(columns=["set", "line"]))

    def test_in_units_the_same_roots_shown_in_units(self):
        # In feet throughout the ratios are the quotients as written: 3.6 ft3/day/ft over
        # 2 ft/day * 6 ft is qc/kh 0.3, 3 ft over 6 ft h1/h 0.5: the search of the ratios.
        feet = dict(h=(6, "ft"), k=(2, "ft/day"), B=(6, "ft"), L1_L=0.5, b=(6, "ft"),
                    h1=(3, "ft"))
        found = find("L", ("qc", (3.6, "ft3/day/ft")), (18, 1800), units={"L": "ft"}, **feet)
        ratios = find("L_h", ("qc_kh", 0.3), (3, 300), h1_h=0.5, **CELL)
        pandas.testing.assert_frame_equal(found[ratios.columns], ratios)
        row = found.iloc[0]
        self.assertEqual((row["L"], row["L_low"], row["qc"], row["hf"]),
                         (row["L_h"] * 6, row["L_h_low"] * 6, row["qc_kh"] * 2 * 6,
                          row["hf_h"] * 6))
        self.assertEqual(found.attrs["units"]["qc"], "ft3/day/ft")
        in_metres = find("L", ("qc_kh", 0.3), (18, 1800), units={"L": "ft", "qc": "m3/day/m"},
                         **feet)
        self.assertAlmostEqual(in_metres["qc"][0], row["qc"] * 0.09290304, delta=1e-15)

    def test_malformed_questions_are_refused(self):
        fixed = dict(h1_h=0.5, **CELL)
        for ratio, target, span, message in [
                ("L_h", "qc_kh", (3, 300), r"target must be a pair such as \('qc_kh', 0.3\)"),
                ("L_h", ("qx_kh", 0.3), (3, 300), "the target's result must be one of"),
                ("L_h", ("qc_kh", "0.3"), (3, 300), "the target's value must be a finite"),
                ("L_x", ("qc_kh", 0.3), (3, 300), "the unknown must be one of"),
                ("L_h", ("qc_kh", 0.3), (300, 3), "LO must be below HI"),
                ("L_h", ("qc_kh", 0.3), (-5, -1), "wholly outside the bounds of L_h")]:
            with self.subTest(ratio=ratio, target=target, span=span):
                with self.assertRaisesRegex(ValueError, message):
                    find(ratio, target, span, **fixed)
        with self.assertRaisesRegex(ValueError, "L1 is given as a length over L, the unknown"):
            find("L", ("qc_kh", 0.3), (3, 300), h=(1, "m"), B_h=1, L1=(2, "m"), b_h=1, h1_h=0.5)
