"""Distributed runs on Dask: the study in chunks of sets, merged into the files of a local run."""

import math
import os
import tempfile
import time
import uuid

from . import process
from .program import (EXTENSIONS, Run, VantrelError, check, find_binary, output_names,
                      place)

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
    """Runs sets first..last (last None: to the end) on this machine's vantrel.

    Returns the status (None when stopped at the timeout), the console bytes and the bytes of
    each output file (None for a file the chunk did not create).
    """
    program = find_binary(binary)
    jobs = jobs or _worker_threads() or os.cpu_count() or 1
    with tempfile.TemporaryDirectory(prefix="vantrel-chunk-") as directory:
        with open(os.path.join(directory, input_name), "wb") as f:
            f.write(text)
        sets = f"--sets={first}:{'' if last is None else last}"
        try:
            status, out, err = process.execute(
                [program, f"--jobs={int(jobs)}", sets, "--", input_name], directory, timeout)
        except process.Expired as expired:
            status, out, err = None, expired.stdout, expired.stderr
        files = {}
        for ext, name in zip(EXTENSIONS, output_names(input_name)):
            path = os.path.join(directory, name)
            # An output named like the input is refused by the program: the file is the input.
            exists = name != input_name and os.path.exists(path)
            files[ext] = read_file(path) if exists else None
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


def _write_atomically(merged):
    # Every merged file is complete under a temporary name before any takes its final name.
    temporary = {}
    try:
        for path, data in merged.items():
            handle, temporary[path] = tempfile.mkstemp(
                dir=os.path.dirname(path), prefix=f".{os.path.basename(path)}.")
            with os.fdopen(handle, "wb") as f:
                f.write(data)
        for path, partial in temporary.items():
            os.replace(partial, path)
    finally:
        for partial in temporary.values():
            if os.path.exists(partial):
                os.remove(partial)


def _merge(used, paths):
    """The merged files of consecutive chunks' results, by path."""
    merged = {}
    for ext, path in zip(EXTENSIONS, paths[1:]):
        parts = [r["files"][ext] for r in used]
        if path != paths[0] and any(part is not None for part in parts):
            merged[path] = b"".join(part or b"" for part in parts)
    return merged


def run_distributed(deck_or_path, client, workdir=None, jobs: int = None, binary=None,
                    chunk_sets: int = None, name: str = "run", progress=True,
                    timeout: float = None, keep: bool = False) -> "Run":
    """Runs a Deck or input file on a Dask cluster in chunks of sets; returns a Run.

    The files and console text are byte for byte those of a local run. Each chunk runs on a
    worker with --jobs set to jobs, or to the worker's threads, the executable found there by
    the binary argument, VANTREL or PATH. The merge stops at the first chunk that ended with
    status 1, as the whole run would, and raises VantrelError; a chunk lost or failed on the
    cluster raises VantrelError and leaves no merged file. timeout (seconds for the whole
    run) raises RunTimeout, with the files of the chunks finished in order written as partial
    files (set aside as NAME.EXT.partial). progress, workdir and keep as for run().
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
        # What ran in order before the first unfinished chunk: the files of a local run
        # stopped there.
        used = []
        for result in results:
            if result is None or result["status"] is None:
                break
            used.append(result)
        _write_atomically(_merge(used, paths))
        stdout = b"".join(r["stdout"] for r in used)
        raise where.timed_out(timeout, stdout, b"".join(r["stderr"] for r in used))
    used = results if stop is None else results[: stop + 1]
    _write_atomically(_merge(used, paths))
    stdout = b"".join(r["stdout"] for r in used)
    stderr = b"".join(r["stderr"] for r in used)
    # The chunks' files are joined here without tables: data comes from the data file.
    return check(where.run(used[-1]["status"], stdout, stderr), recorded=False)
