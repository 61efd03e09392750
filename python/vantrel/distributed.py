"""Distributed runs on Dask: the study in chunks of sets, joined by vantrel --join into the
files, tables and record of a local run."""

import itertools
import math
import os
import shutil
import tempfile
import time
import uuid

from . import process
from .binary import VantrelError, find_binary
from .program import Run, check, place

# Dask warns of a task's arguments above 1 MB: the input travels as tasks of pieces below that.
_PIECE = 500_000


def _worker_threads():
    try:
        from distributed import get_worker

        worker = get_worker()
    except (ImportError, ValueError):
        return None
    state = getattr(worker, "state", worker)  # where newer releases keep it
    return getattr(state, "nthreads", None)


def _input_text(*pieces):
    return b"".join(pieces)


def count_sets(text, input_name, binary=None):
    """Runs --count-sets on this machine's vantrel for an input text; returns the count."""
    program = find_binary(binary)
    with tempfile.TemporaryDirectory(prefix="vantrel-count-") as directory:
        with open(os.path.join(directory, input_name), "wb") as f:
            f.write(text)
        status, out, err = process.execute([program, "--count-sets", "--", input_name],
                                           directory)
    out, err = process.decode(out), process.decode(err)
    if status != 0 or not out.strip().isdigit():
        raise VantrelError(f"vantrel --count-sets ended with status {status}: "
                           f"{' '.join((out + err).split())}", status, out, err)
    return int(out)


def run_chunk(text, input_name, first, last, jobs=None, binary=None, timeout=None):
    """Runs sets first..last (last None: to the end) with --tables on this machine's vantrel.

    Returns the status (None when stopped at the timeout), the console bytes and the bytes of
    each file the chunk wrote by name, its run record included: the files of a part that
    vantrel --join takes.
    """
    program = find_binary(binary)
    jobs = jobs or _worker_threads() or os.cpu_count() or 1
    with tempfile.TemporaryDirectory(prefix="vantrel-chunk-") as directory:
        with open(os.path.join(directory, input_name), "wb") as f:
            f.write(text)
        sets = f"--sets={first}:{'' if last is None else last}"
        try:
            status, out, err = process.execute(
                [program, "--tables", f"--jobs={int(jobs)}", sets, "--", input_name],
                directory, timeout)
        except process.Expired as expired:
            status, out, err = None, expired.stdout, expired.stderr
        files = {name: read_file(os.path.join(directory, name))
                 for name in sorted(os.listdir(directory)) if name != input_name}
    return {"status": status, "stdout": out, "stderr": err, "files": files}


def read_file(path):
    """The bytes of a file."""
    with open(path, "rb") as f:
        return f.read()


def chunk_ranges(count, chunk_sets):
    """The (first, last) set ranges of the chunks; the last is open-ended (last None)."""
    starts = list(range(1, count + 1, chunk_sets)) or [1]
    return [(a, a + chunk_sets - 1) for a in starts[:-1]] + [(starts[-1], None)]


def _on_cluster(error, what):
    # An ExecutableNotFound stays one, so that callers can tell it from other failures.
    kind = type(error) if isinstance(error, VantrelError) else VantrelError
    return kind(f"{what} failed on the cluster: {type(error).__name__}: {error}")


def _recorded(result):
    """Whether a chunk wrote a run record: it ran its sets, or ended them early with one."""
    return any(name.endswith(".run.json") for name in result["files"])


def _join(used, where, binary):
    """The chunks' files joined by vantrel --join into the run's directory: each chunk's
    files are written as a part, in a directory of the join's own there, removed after."""
    parts = tempfile.mkdtemp(prefix=".vantrel-join-", dir=where.cwd)
    try:
        names = []
        for k, result in enumerate(used, start=1):
            part = os.path.join(parts, f"part.{k}")
            os.mkdir(part)
            for name, data in result["files"].items():
                with open(os.path.join(part, name), "wb") as f:
                    f.write(data)
            names.append(os.path.relpath(part, where.cwd))
        status, out, err = process.execute([find_binary(binary), "--join", *names], where.cwd)
        # The record is written last, and only by a join that wrote every file.
        if not os.path.isfile(os.path.splitext(where.paths[1])[0] + ".run.json"):
            raise VantrelError(f"vantrel --join refused the chunks: "
                               f"{' '.join(process.decode(err + out).split())}",
                               status, process.decode(out), process.decode(err))
    finally:
        shutil.rmtree(parts, ignore_errors=True)


def run_distributed(deck_or_path, client, workdir=None, jobs: int = None, binary=None,
                    chunk_sets: int = None, name: str = "run", progress=True,
                    timeout: float = None, keep: bool = False) -> "Run":
    """Runs a Deck or input file on a Dask cluster in chunks of sets; returns a Run.

    Each chunk runs with --sets and --tables on a worker, with --jobs set to jobs, or to the
    worker's threads, the executable found there by the binary argument, VANTREL or PATH; the
    program's own join (vantrel --join) makes the chunks the files, tables and record of one
    run, byte for byte a local run's (the record but its command line), console text too.
    The chunks used end at the first that ended with status 1, as the whole run would, and
    VantrelError follows; a chunk lost or failed on the cluster, or a join that the program
    refuses, raises VantrelError and leaves no joined file. timeout (seconds for the whole
    run) raises RunTimeout, and nothing is joined. progress, workdir and keep as for run().
    """
    jobs = process.jobs_option(jobs)
    if chunk_sets is not None:
        chunk_sets = process.whole("chunk_sets", chunk_sets)
    timeout = process.seconds(timeout)
    with place(deck_or_path, workdir, name, keep, binary) as where:
        return _run_distributed(where, client, jobs, binary, chunk_sets, progress, timeout)


def _run_distributed(where, client, jobs, binary, chunk_sets, progress, timeout):
    from distributed import wait

    deadline = None if timeout is None else time.monotonic() + timeout
    paths = where.paths
    text = read_file(paths[0])
    input_name = os.path.basename(paths[0])
    token = uuid.uuid4().hex
    # The input is in the graph once, as a task of its pieces, not once per chunk; unlike
    # scattered data, Dask can compute it again when the worker holding it is lost.
    pieces = [client.submit(_input_text, text[i:i + _PIECE], key=f"vantrel-piece-{i}-{token}")
              for i in range(0, len(text), _PIECE)] or [b""]
    shared = client.submit(_input_text, *pieces, key=f"vantrel-input-{token}")
    try:
        count = client.submit(count_sets, shared, input_name, binary,
                              key=f"vantrel-count-{token}").result(timeout)
    except Exception as error:
        if deadline is not None and time.monotonic() >= deadline:
            raise where.timed_out(timeout, b"", b"") from None
        raise _on_cluster(error, "counting the sets") from error
    if chunk_sets is None:
        workers = max(1, len(client.scheduler_info().get("workers", {})))
        chunk_sets = max(1, math.ceil(count / (2 * workers)))
    ranges = chunk_ranges(count, chunk_sets)
    left = None if deadline is None else max(deadline - time.monotonic(), 0.001)
    futures = [client.submit(run_chunk, shared, input_name, a, b, jobs, binary, left,
                             key=f"vantrel-chunk-{a}-{token}") for a, b in ranges]
    position = {f.key: i for i, f in enumerate(futures)}
    meter = process.Progress(progress, count)
    results = [None] * len(ranges)
    stop = None  # the first chunk that ended with a nonzero status
    done = 0
    pending = set(futures)
    expired = False
    try:
        while pending and not expired:
            left = None if deadline is None else deadline - time.monotonic()
            try:
                finished, pending = wait(pending, timeout=left, return_when="FIRST_COMPLETED")
            except TimeoutError:
                expired = True
                break
            for future in sorted(finished, key=lambda f: position[f.key]):
                i = position[future.key]
                if stop is not None and i > stop:
                    continue
                a, b = ranges[i]
                try:
                    results[i] = future.result()
                except Exception as error:
                    last = count if b is None else b
                    raise _on_cluster(error, f"the chunk of sets {a} to {last}") from error
                if results[i]["status"] is None:
                    expired = True
                elif results[i]["status"] != 0 and (stop is None or i < stop):
                    stop = i
                    later = [f for f in futures if position[f.key] > stop]
                    client.cancel(later)
                    pending -= set(later)
                done += max(0, (count if b is None else min(b, count)) - a + 1)
                meter.update(done)
    finally:
        client.cancel([f for f in futures if f.status == "pending"])
        meter.close()
    if expired:
        # The console of the chunks finished in order; no part of a run is joined.
        used = list(itertools.takewhile(lambda r: r is not None and r["status"] is not None,
                                        results))
        raise where.timed_out(timeout, b"".join(r["stdout"] for r in used),
                              b"".join(r["stderr"] for r in used))
    used = results if stop is None else results[: stop + 1]
    stdout = b"".join(r["stdout"] for r in used)
    stderr = b"".join(r["stderr"] for r in used)
    # A chunk that ended with status 1 before writing a record (its files could not be
    # opened, as the whole run's could not) leaves nothing to join.
    if used[-1]["status"] == 0 or _recorded(used[-1]):
        _join(used, where, binary)
    return check(where.run(used[-1]["status"], stdout, stderr))
