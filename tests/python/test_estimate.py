"""Run.error_estimate: each result's error at finer settings and its jitter between neighbours."""

import pandas

from support import FAILING, TempDirTest, vantrel

RESULTS = ["qc_kh", "qci_kh", "hf_h", "qd_kh"]
CELL = dict(L_h=10, B_h=1, L1_L=0.5, b_h=1)


def solved(deck):
    with vantrel.run(deck, jobs=2, progress=False) as run:
        return run, run.error_estimate(jobs=2, progress=False)


class ErrorEstimate(TempDirTest):
    def test_the_error_is_the_difference_from_the_same_set_at_finer_settings(self):
        deck = vantrel.Deck()
        deck.add_set(**CELL, h1_h=0.5)
        deck.add_set(**CELL, h1_h=1.2, accuracy=3e-4, points=1000)
        reference = vantrel.Deck()
        reference.add_set(**CELL, h1_h=0.5, points=2000, accuracy=1e-5, seepage_accuracy=1e-3,
                          max_main_iterations=200)
        reference.add_set(**CELL, h1_h=1.2, points=4000, accuracy=3e-5)
        run, estimate = solved(deck)
        with vantrel.run(reference, jobs=2, progress=False) as fine:
            expected = (fine.data[RESULTS] - run.data[RESULTS]).abs()
        got = estimate[[r + "_error" for r in RESULTS]].set_axis(RESULTS, axis=1)
        pandas.testing.assert_frame_equal(got, expected, check_exact=True)
        self.assertNotIn("qc_kh_error", run.data.columns)  # the run's own data stays as read
        # A run that wrote its errors table gives the same without running again.
        with vantrel.run(deck, jobs=2, progress=False, error_estimate=True) as again:
            self.assertTrue(again.has_error_estimate)
            pandas.testing.assert_frame_equal(again.error_estimate(), estimate, check_exact=True)

    def test_jittery_smooth_and_failed_sets_in_the_order_of_the_cases(self):
        # hf/h jitters on its fall past h1/h 1.55 at L/h 10, and is smooth at h1/h 0.5.
        cases = pandas.DataFrame({"site": ["smooth", "fall", "wide"], "h1_h": [0.5, 1.65, 0.5],
                                  "L_h": [10, 10, 40], "B_h": 1, "L1_L": 0.5, "b_h": 1})
        deck = vantrel.Deck().add_sets(cases)
        deck.add_set(**CELL, h1_h=0.5, **FAILING)
        run, estimate = solved(deck)
        self.assertEqual(list(estimate["site"][:3]), list(cases["site"]))
        pandas.testing.assert_frame_equal(estimate[run.data.columns], run.data)
        jitter = estimate[[r + "_jitter" for r in RESULTS]]
        self.assertFalse(jitter.loc[[1, 3]].fillna(True).any(axis=None))  # all False, none NA
        self.assertTrue(jitter.at[2, "hf_h_jitter"])
        self.assertLess(estimate.at[1, "hf_h_error"], estimate.at[2, "hf_h_error"])
        self.assertTrue(jitter.loc[4].isna().all())
        self.assertTrue(estimate.loc[4, [r + "_error" for r in RESULTS]].isna().all())
