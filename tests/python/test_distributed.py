"""Distributed runs on a LocalCluster of worker processes, byte for byte against local runs."""

import logging
import os
import shutil
import signal
import tempfile
import threading
import time
import unittest
import warnings
from unittest import mock

import numpy

from support import FAILING, PACKAGE_DIR, QUICK, SET, TempDirTest, fake_program, read_bytes, vantrel

# Spawned worker processes import the package from here.
os.environ["PYTHONPATH"] = os.pathsep.join(
    filter(None, [PACKAGE_DIR, os.environ.get("PYTHONPATH")]))

from distributed import Client, LocalCluster  # noqa: E402


def study():
    """Settings changes, tracing switched on midway, a failed set and tables switched off."""
    deck = vantrel.Deck(**QUICK)
    deck.add_comment("distributed against local")
    deck.add_sets(vantrel.sweep(L_h=[10, 20], B_h=1, L1_L=[0.3, 0.5], b_h=1, h1_h=0.5))
    deck.change_settings(trace=1, comparison=0).add_set(**SET)
    deck.change_settings(**FAILING).add_set(**SET)
    deck.change_settings(accuracy=0.01, max_main_iterations=100, free_surfaces=0, comparison=1)
    deck.add_sets(vantrel.sweep(L_h=15, B_h=[1, 2], L1_L=0.5, b_h=1, h1_h=[0.5, 1]))
    return deck


class Distributed(TempDirTest):
    @classmethod
    def setUpClass(cls):
        # The workers' scratch directories go here: a killed worker cannot remove its own.
        cls.scratch = tempfile.mkdtemp(prefix="vantrel-workers-")
        with mock.patch.dict(os.environ, {"TMPDIR": cls.scratch}):
            cls.cluster = LocalCluster(n_workers=3, threads_per_worker=2, processes=True,
                                       dashboard_address=None, silence_logs=logging.ERROR)
        cls.client = Client(cls.cluster)

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.cluster.close()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def assert_same_run(self, local, remote):
        self.assertEqual((remote.stdout, remote.stderr), (local.stdout, local.stderr))
        self.assertEqual(remote.version, local.version)
        self.assertEqual(sorted(local.paths), sorted(remote.paths))
        for ext, path in local.paths.items():
            self.assertEqual(read_bytes(remote.paths[ext]), read_bytes(path), ext)
        # The tables as well, joined by the program; the record differs in its command line.
        for path in ("table_path", "surfaces_table_path"):
            self.assertEqual(read_bytes(getattr(remote, path)), read_bytes(getattr(local, path)))
        self.assertEqual(remote.record["files"], local.record["files"])
        self.assertTrue(remote.data.equals(local.data))

    def test_every_byte_as_a_local_run(self):
        deck = study()
        local = vantrel.run(deck, workdir=self.path("local"))
        self.assertEqual(int(local.data["failed"].sum()), 1)
        self.assertEqual(len(local.trace), 6)
        for chunk_sets in (1, 4, None, 100):
            with self.subTest(chunk_sets=chunk_sets):
                seen = []
                remote = vantrel.run(deck, workdir=self.path(f"remote{chunk_sets}"),
                                     client=self.client, chunk_sets=chunk_sets,
                                     progress=lambda done, total: seen.append((done, total)))
                self.assert_same_run(local, remote)
                self.assertEqual(seen[-1], (10, 10))
                self.assertEqual([d for d, _ in seen], sorted(d for d, _ in seen))
                self.assertTrue(remote.printed.equals(local.printed))

    def test_an_input_file_with_a_rejected_set(self):
        text = ("; by hand\n[P 20\n[A 0.01\n[N 5\n"
                "10 1 0.5 1 0.5\n10 1 1 1 0.5 ; rejected\n20 1 0.5 1 0.5\n")
        for where in ("local", "remote"):
            os.mkdir(self.path(where))
            self.write(os.path.join(where, "hand.in"), text)
        local = vantrel.run(self.path("local", "hand.in"))
        remote = vantrel.run_distributed(self.path("remote", "hand.in"), self.client, chunk_sets=1)
        self.assertIn("Incorrect L1/L Value. Ignoring this set\n", local.stdout)
        self.assert_same_run(local, remote)

    def test_status_one_stops_the_merge_where_the_whole_run_stops(self):
        deck = vantrel.Deck(**QUICK).add_sets([SET] * 3)
        deck.change_settings(trace=1).add_sets([SET] * 3)
        caught = []
        for where, options in (("local", {}), ("remote", {"client": self.client, "chunk_sets": 1})):
            os.mkdir(self.path(where))
            # Named like its own trace file: the run ends before its first set, and so does
            # every chunk, also those before tracing is switched on.
            path = deck.write(self.path(where, "case.trc"))
            with self.assertRaises(vantrel.VantrelError) as error:
                vantrel.run(path, **options)
            caught.append(error.exception)
        local, remote = caught
        self.assertEqual(str(remote), "Unable to Open File case.trc for Trace Output.")
        self.assertEqual(remote.status, 1)
        self.assertEqual((remote.stdout, remote.stderr), (local.stdout, local.stderr))
        for run in (local.run, remote.run):
            self.assertFalse(os.path.exists(run.data_path))

    def test_a_worker_killed_mid_run_changes_no_byte(self):
        # Strict settings, so that a chunk runs long enough to lose its worker.
        deck = vantrel.Deck(points=30000, accuracy=1e-7, seepage_accuracy=1e-6, surface_points=40)
        deck.add_sets(vantrel.sweep(L_h=[5, 10, 20, 40], B_h=1, L1_L=0.5, b_h=1, h1_h=[0.5, 1]))
        local = vantrel.run(deck, workdir=self.path("local"))
        pids = self.client.run(os.getpid)
        result = {}
        remote = threading.Thread(target=lambda: result.update(run=vantrel.run(
            deck, workdir=self.path("remote"), client=self.client, chunk_sets=2, progress=False)))
        remote.start()
        victim, deadline = None, time.monotonic() + 60
        while victim is None and remote.is_alive() and time.monotonic() < deadline:
            for worker, keys in self.client.processing().items():
                if any(str(key).startswith("vantrel-chunk-") for key in keys):
                    victim = worker
            time.sleep(0.005)
        self.assertIsNotNone(victim, "no chunk was seen running")
        os.kill(pids[victim], signal.SIGKILL)
        remote.join(120)
        self.assert_same_run(local, result["run"])

    def test_options_mean_what_they_mean_locally(self):
        deck = vantrel.Deck(**QUICK).add_sets([SET] * 3)
        # An input of over 1 MB travels without Dask's warning of a large object in the graph.
        deck.add_comment("a long comment " * 80000)
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            remote = vantrel.run(deck, workdir=self.path("remote"), client=self.client,
                                 chunk_sets=numpy.int64(2), jobs=numpy.int64(1), progress=False)
        self.assertEqual([str(w.message) for w in caught if "arge" in str(w.message)], [])
        self.assertEqual(len(remote.data), 3)
        with self.assertRaisesRegex(ValueError, "jobs must be a whole number from 1 to 4096, "
                                                "not 0"):
            vantrel.run(deck, workdir=self.dir, client=self.client, jobs=0)
        slow = fake_program(self.dir, "slow", "printf 'For Input Set No. 1 ...'; sleep 30\n")
        with self.assertRaises(vantrel.RunTimeout) as error:
            vantrel.run(deck, workdir=self.path("stopped"), client=self.client, binary=slow,
                        chunk_sets=1, timeout=1, progress=False)
        self.assertIn("did not finish within 1 s", str(error.exception))

    def test_a_failure_on_the_cluster_leaves_no_merged_file(self):
        missing = "/nonexistent/vantrel"
        with self.assertRaisesRegex(vantrel.VantrelError, f"binary argument names '{missing}'"):
            vantrel.run(study(), workdir=self.dir, client=self.client, binary=missing)
        self.assertEqual(os.listdir(self.dir), ["run.in"])


if __name__ == "__main__":
    unittest.main()
