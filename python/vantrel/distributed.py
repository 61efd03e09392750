"""Distributed runs on Dask: the study in chunks of sets, merged into the files of a local run."""

import math
import os
import subprocess
import sys
import tempfile
import uuid

from .runner import (EXTENSIONS, Run, VantrelError, _decode, check, find_binary, output_names,
                     prepare)


def _worker_threads():
    try:
        from distributed import get_worker

        worker = get_worker()
    except (ImportError, ValueError):
        return None
    state = getattr(worker, "state", worker)  # where newer releases keep it
    return getattr(state, "nthreads", None)


def _input_text(text):
    return text


def count_sets(text, input_name, binary=None):
    """Runs --count-sets on this machine's vantrel for an input text; returns the count."""
    program = find_binary(binary)
    with tempfile.TemporaryDirectory(prefix="vantrel-count-") as directory:
        with open(os.path.join(directory, input_name), "wb") as f:
            f.write(text)
        completed = subprocess.run([program, "--count-sets", "--", input_name], cwd=directory,
                                   capture_output=True, stdin=subprocess.DEVNULL, check=False)
    out = _decode(completed.stdout)
    if completed.returncode != 0 or not out.strip().isdigit():
        raise VantrelError(f"vantrel --count-sets ended with status {completed.returncode}: "
                           f"{' '.join((out + _decode(completed.stderr)).split())}",
                           completed.returncode, out, _decode(completed.stderr))
    return int(out)


def run_chunk(text, input_name, first, last, jobs=None, binary=None):
    """Runs sets first..last (last None: to the end) on this machine's vantrel.

    Returns the status, the console bytes and the bytes of each output file (None for a file
    the chunk did not create).
    """
    program = find_binary(binary)
    jobs = jobs or _worker_threads() or os.cpu_count() or 1
    with tempfile.TemporaryDirectory(prefix="vantrel-chunk-") as directory:
        with open(os.path.join(directory, input_name), "wb") as f:
            f.write(text)
        sets = f"--sets={first}:{'' if last is None else last}"
        completed = subprocess.run([program, f"--jobs={int(jobs)}", sets, "--", input_name],
                                   cwd=directory, capture_output=True, stdin=subprocess.DEVNULL,
                                   check=False)
        files = {}
        for ext, name in zip(EXTENSIONS, output_names(input_name)):
            path = os.path.join(directory, name)
            # An output named like the input is refused by the program: the file is the input.
            exists = name != input_name and os.path.exists(path)
            files[ext] = read_file(path) if exists else None
    return {"status": completed.returncode, "stdout": completed.stdout,
            "stderr": completed.stderr, "files": files}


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


def _show_progress(done, total):
    # One line updated in place on a terminal; a line each elsewhere (logs, notebooks).
    if sys.stderr.isatty():
        end = "\n" if done >= total else ""
        print(f"\rvantrel: {done} of {total} sets done", end=end, file=sys.stderr, flush=True)
    else:
        print(f"vantrel: {done} of {total} sets done", file=sys.stderr, flush=True)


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


def run_distributed(deck_or_path, client, workdir=None, jobs=None, binary=None, chunk_sets=None,
                    name="run", progress=True):
    """Runs a Deck or input file on a Dask cluster in chunks of sets; returns a Run.

    The files and console text are byte for byte those of a local run. Each chunk runs on a
    worker with --jobs set to the worker's threads (or jobs), the executable found there by
    the binary argument, VANTREL or PATH. The merge stops at the first chunk that ended with
    status 1, as the whole run would, and raises VantrelError; a chunk lost or failed on the
    cluster raises VantrelError and leaves no merged file. progress: True shows the sets done
    on standard error, a callable gets (done, total), False shows nothing.
    """
    from distributed import wait

    if chunk_sets is not None and not (isinstance(chunk_sets, int) and chunk_sets >= 1):
        raise ValueError(f"chunk_sets must be a whole number of sets, 1 or more, not "
                         f"{chunk_sets!r}")
    _, _, paths = prepare(deck_or_path, workdir, name)
    text = read_file(paths[0])
    input_name = os.path.basename(paths[0])
    token = uuid.uuid4().hex
    # The input is in the graph once, as a task's argument, not once per chunk; unlike
    # scattered data, Dask can compute it again when the worker holding it is lost.
    shared = client.submit(_input_text, text, key=f"vantrel-input-{token}")
    try:
        count = client.submit(count_sets, shared, input_name, binary,
                              key=f"vantrel-count-{token}").result()
    except Exception as error:
        raise _on_cluster(error, "counting the sets") from error
    if chunk_sets is None:
        workers = max(1, len(client.scheduler_info().get("workers", {})))
        chunk_sets = max(1, math.ceil(count / (2 * workers)))
    ranges = chunk_ranges(count, chunk_sets)
    futures = [client.submit(run_chunk, shared, input_name, a, b, jobs, binary,
                             key=f"vantrel-chunk-{a}-{token}") for a, b in ranges]
    position = {f.key: i for i, f in enumerate(futures)}
    report = _show_progress if progress is True else (progress or None)
    if len(ranges) == 1 and progress is True:
        report = None
    results = [None] * len(ranges)
    stop = None  # the first chunk that ended with a nonzero status
    done = 0
    pending = set(futures)
    try:
        while pending:
            finished, pending = wait(pending, return_when="FIRST_COMPLETED")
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
                if results[i]["status"] != 0 and (stop is None or i < stop):
                    stop = i
                    later = [f for f in futures if position[f.key] > stop]
                    client.cancel(later)
                    pending -= set(later)
                done += max(0, (count if b is None else min(b, count)) - a + 1)
                if report:
                    report(min(done, count), count)
    finally:
        client.cancel([f for f in futures if f.status == "pending"])
        if report is _show_progress and 0 < done < count and sys.stderr.isatty():
            print(file=sys.stderr)
    used = results if stop is None else results[: stop + 1]
    merged = {}
    for ext, path in zip(EXTENSIONS, paths[1:]):
        parts = [r["files"][ext] for r in used]
        if path != paths[0] and any(part is not None for part in parts):
            merged[path] = b"".join(part or b"" for part in parts)
    _write_atomically(merged)
    stdout = b"".join(r["stdout"] for r in used)
    stderr = b"".join(r["stderr"] for r in used)
    status = used[-1]["status"]
    return check(Run(status, _decode(stdout), _decode(stderr), *paths))
