"""run(): real runs of the program, the Run it returns, and the errors it raises."""

import os
from unittest import mock

from support import FAILING, QUICK, SET, VANTREL, TempDirTest, vantrel


class Runs(TempDirTest):
    def test_a_deck_with_a_failed_set_and_tracing(self):
        deck = vantrel.Deck(**QUICK, trace=1).add_set(**SET)
        deck.set(**FAILING).add_set(**SET)
        deck.set(accuracy=0.01, max_main_iterations=100).add_set(**dict(SET, h1_h=1))
        run = vantrel.run(deck, workdir=self.path("study"), jobs=2)
        self.assertEqual(run.status, 0)
        self.assertEqual(run.stdout, "For Input Set No. 1 ... saved\nFor Input Set No. 2 ...For "
                                     "Input Set No. 3 ... saved\n\nNo More Input Sets.\n\a\a")
        self.assertIn("2 Main Iterations are already done", run.stderr)
        self.assertEqual(list(run.data["failed"]), [False, True, False])
        self.assertEqual(list(run.failed["set"]), [2])
        self.assertEqual([s.failed for s in run.sets], [False, True, False])
        self.assertEqual([len(t.passes) for t in run.trace], [s.main_iterations for s in run.sets])
        self.assertEqual([len(s.profile) for s in run.surfaces], [12, 0, 12])
        self.assertEqual(sorted(os.listdir(self.path("study"))),
                         ["run.dat", "run.fs", "run.in", "run.out", "run.trc"])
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
        self.assertEqual(sorted(os.listdir(self.path("elsewhere"))), ["case.dat", "case.fs", "case.out"])
        self.assertTrue(there.data.equals(here.data))

    def test_names_never_reach_a_shell(self):
        name = "a b;touch INJECTED $(touch INJECTED) `touch INJECTED` 'q\"|&"
        run = vantrel.run(vantrel.Deck(**QUICK).add_set(**SET), workdir=self.path(name), name=name)
        self.assertEqual(len(run.data), 1)
        self.assertTrue(os.path.isfile(self.path(name, name + ".out")))
        self.assertFalse(os.path.exists(self.path(name, "INJECTED")))
        self.assertFalse(os.path.exists("INJECTED"))


class Errors(TempDirTest):
    def test_the_executable_not_found(self):
        deck = vantrel.Deck().add_set(**SET)
        missing = self.path("no", "vantrel")
        cases = [
            ({"binary": missing}, {"VANTREL": VANTREL}, f"binary argument names {missing!r}"),
            ({}, {"VANTREL": missing}, f"VANTREL environment variable names {missing!r}"),
            ({}, {"VANTREL": "", "PATH": self.dir},
             "no binary argument was given, the VANTREL environment variable is not set, and "
             "there is no vantrel on PATH"),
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
        # An input named like the trace file stops the run where tracing is switched on.
        deck = vantrel.Deck(**QUICK).add_set(**SET).set(trace=1).add_set(**SET)
        path = deck.write(self.path("case.trc"))
        with self.assertRaises(vantrel.VantrelError) as caught:
            vantrel.run(path)
        self.assertEqual(str(caught.exception), "Unable to Open File case.trc for Trace Output.")
        self.assertEqual(list(caught.exception.run.data["set"]), [1])
        self.assertTrue(caught.exception.stdout.startswith("For Input Set No. 1 ... saved\n"))

    def test_a_missing_input_and_misplaced_options(self):
        with self.assertRaisesRegex(FileNotFoundError, "no input file"):
            vantrel.run(self.path("none.in"))
        with self.assertRaisesRegex(ValueError, "chunk_sets splits a distributed run"):
            vantrel.run(vantrel.Deck().add_set(**SET), chunk_sets=2)


if __name__ == "__main__":
    import unittest

    unittest.main()
