"""Running the program on a Deck or an input file, here or on a Dask cluster."""

from . import process
from .distributed import run_distributed
from .program import Run, check, find_binary, prepare, timed_out


def run(deck_or_path, workdir=None, jobs: int = None, binary=None, client=None,
        chunk_sets: int = None, name: str = "run", timeout: float = None,
        progress=True) -> "Run":
    """Runs the program on a Deck or an input file and returns a Run.

    Parameters
    ----------
    deck_or_path : Deck or path
        A Deck is written to workdir as NAME.in; an input file runs where it lies, or with
        its outputs in workdir.
    workdir : path, optional
        The directory of the run (a new temporary directory when None).
    jobs : int, optional
        Sets solved at once (--jobs); None: one per hardware thread (on a cluster, one per
        thread of the worker).
    binary : path, optional
        The program; see find_binary.
    client : distributed.Client, optional
        Runs on a Dask cluster in chunks of chunk_sets sets.
    timeout : float, optional
        Seconds the whole run may take; then it is stopped and RunTimeout raised.
    progress : bool or callable
        True shows the sets done on standard error (tqdm when installed) for runs that last
        over a second; a callable gets (done, total); False shows nothing.

    Raises
    ------
    VantrelError
        Status 1 (with the program's message), a file missing or not matching the sets,
        a run that ended without its closing message. Failed sets are no error: they are
        rows marked failed.
    """
    jobs = None if jobs is None else process.whole("jobs", jobs)
    timeout = process.seconds(timeout)
    if client is not None:
        return run_distributed(deck_or_path, client, workdir=workdir, jobs=jobs, binary=binary,
                               chunk_sets=chunk_sets, name=name, progress=progress,
                               timeout=timeout)
    if chunk_sets is not None:
        raise ValueError("chunk_sets splits a distributed run: give a client as well")
    program = find_binary(binary)
    cwd, args, paths, deck = prepare(deck_or_path, workdir, name, binary)
    options = [] if jobs is None else [f"--jobs={jobs}"]
    meter = process.Progress(progress, len(deck))
    try:
        # An argument list, never a shell: no file name or value can become a command.
        status, stdout, stderr = process.execute(
            [program, *options, "--", *args], cwd, timeout,
            on_sets=lambda seen: meter.update(seen - 1))
    except process.Expired as expired:
        raise timed_out(timeout, expired.stdout, expired.stderr, paths, deck) from None
    finally:
        meter.close()
    return check(Run(status, process.decode(stdout), process.decode(stderr), *paths, deck=deck),
                 meter)
