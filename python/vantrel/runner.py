"""Running the program on a Deck or an input file, here or on a Dask cluster."""

from . import process
from .distributed import run_distributed
from .program import Run, run_here


def run(deck_or_path, workdir=None, jobs: int = None, binary=None, client=None,
        chunk_sets: int = None, name: str = "run", timeout: float = None,
        progress=True, keep: bool = False, error_estimate: bool = False) -> "Run":
    """Runs the program on a Deck or an input file and returns a Run.

    Parameters
    ----------
    deck_or_path : Deck or path
        A Deck is written to workdir as NAME.in; an input file runs where it lies, or with
        its outputs in workdir.
    workdir : path, optional
        The directory of the run (a new temporary directory when None, removed with the Run
        or by Run.close() unless keep). A run of the same name in it at once is refused.
    jobs : int, optional
        Sets solved at once (--jobs, 1 to 4096); None: one per hardware thread (on a
        cluster, one per thread of the worker).
    binary : path, optional
        The program; see find_binary.
    client : distributed.Client, optional
        Runs on a Dask cluster in chunks of chunk_sets sets.
    timeout : float, optional
        Seconds the whole run may take; then it is stopped and RunTimeout raised.
    progress : bool or callable
        True shows the sets done on standard error (tqdm when installed) for runs that last
        over a second; a callable gets (done, total); False shows nothing.
    keep : bool
        Keeps the temporary directory of a run without a workdir (Run.workdir names it).
    error_estimate : bool
        Also writes the errors table (--error-estimate): each set solved again at finer
        settings and between neighbouring inputs (Run.error_estimate). Not with a client.

    Returns
    -------
    Run
        Its data read, its other files fingerprinted, as the program left them.

    Raises
    ------
    VantrelError
        Status 1 (with the program's message), a file missing or not matching the sets,
        a run that ended without its closing message, the workdir in use by a run of the
        same name. Failed sets are no error: they are rows marked failed. A run stopped
        before its end (a timeout, a signal, Ctrl-C) leaves its files renamed to
        NAME.EXT.partial (VantrelError.partial).
    """
    jobs = process.jobs_option(jobs)
    timeout = process.seconds(timeout)
    if client is not None:
        if error_estimate:
            raise ValueError("error_estimate runs on one machine: run without a client, or "
                             "call Run.error_estimate on the distributed run")
        return run_distributed(deck_or_path, client, workdir=workdir, jobs=jobs, binary=binary,
                               chunk_sets=chunk_sets, name=name, progress=progress,
                               timeout=timeout, keep=keep)
    if chunk_sets is not None:
        raise ValueError("chunk_sets splits a distributed run: give a client as well")
    return run_here(deck_or_path, workdir, jobs, binary, name, timeout, progress, keep,
                    error_estimate)
