"""Running the program on a deck or an input file, and the Run that comes back."""

import functools
import os
import shutil
import subprocess
import tempfile

from .readers import read_dat, read_fs, read_out, read_trc

EXTENSIONS = ("out", "dat", "fs", "trc")


class VantrelError(RuntimeError):
    """The program ended with status 1 (or could not be run); carries its message and output."""

    def __init__(self, message, status=None, stdout="", stderr="", run=None):
        super().__init__(message)
        self.status, self.stdout, self.stderr, self.run = status, stdout, stderr, run


class ExecutableNotFound(VantrelError, FileNotFoundError):
    """No vantrel executable: not as argument, not in VANTREL, not on PATH."""


def find_binary(binary=None):
    """Returns the path of the vantrel executable: the argument, else $VANTREL, else PATH."""
    for value, origin in ((binary, "binary argument"),
                          (os.environ.get("VANTREL") or None, "VANTREL environment variable")):
        if value is None:
            continue
        value = os.fspath(value)
        found = shutil.which(value) if os.sep not in value else value
        if found and os.path.isfile(found) and os.access(found, os.X_OK):
            return os.path.abspath(found)
        raise ExecutableNotFound(f"the {origin} names {value!r}, which is not an executable "
                                 f"file")
    found = shutil.which("vantrel")
    if found:
        return os.path.abspath(found)
    raise ExecutableNotFound(
        "cannot find the vantrel executable: no binary argument was given, the VANTREL "
        "environment variable is not set, and there is no vantrel on PATH")


def output_names(input_name):
    """The report, data, surface and trace names that the program derives from an input name."""
    directory_end = max(input_name.rfind("/"), input_name.rfind("\\")) + 1
    dot = input_name.rfind(".")
    stem = input_name[:dot] if dot >= directory_end else input_name
    return tuple(f"{stem}.{ext}" for ext in EXTENSIONS)


def _decode(data):
    # surrogateescape keeps every byte, so text and bytes convert back exactly.
    return data.decode("utf-8", errors="surrogateescape")


def program_message(status, stdout, stderr):
    """The program's own words for a failed run."""
    if status == 1:
        for line in reversed(stdout.splitlines()):
            if line.startswith("Unable to "):
                return line
        if stderr.strip():
            return " ".join(stderr.split())
    if status is not None and status < 0:
        return f"vantrel was ended by signal {-status}"
    return f"vantrel ended with status {status}: " + " ".join((stderr or stdout).split()[-40:])


class Run:
    """A finished run: status, console text, the output files and their parsed contents.

    data, sets, surfaces and trace are read from the files when first used.
    """

    def __init__(self, status, stdout, stderr, input_path, report_path, data_path,
                 surface_path, trace_path):
        self.status, self.stdout, self.stderr = status, stdout, stderr
        self.input_path, self.report_path, self.data_path = input_path, report_path, data_path
        self.surface_path = surface_path
        # The program creates the trace file only when a setting line switches tracing on.
        self.trace_path = trace_path if os.path.exists(trace_path) else None

    @functools.cached_property
    def data(self):
        """The data file as a DataFrame, one row per set."""
        return read_dat(self.data_path)

    @functools.cached_property
    def sets(self):
        """The report, one SetReport per set."""
        return read_out(self.report_path)

    @functools.cached_property
    def surfaces(self):
        """The free surfaces, one Surface per set (empty tables where a set wrote none)."""
        return read_fs(self.surface_path, report=self.sets)

    @functools.cached_property
    def trace(self):
        """The trace, one Trace per traced set; empty when tracing was never on."""
        return read_trc(self.trace_path) if self.trace_path else []

    @property
    def failed(self):
        """The data rows of the failed sets."""
        return self.data[self.data["failed"]]

    @property
    def paths(self):
        """The files of the run by extension (trace only when it was written)."""
        paths = {"in": self.input_path, "out": self.report_path, "dat": self.data_path,
                 "fs": self.surface_path}
        if self.trace_path:
            paths["trc"] = self.trace_path
        return paths

    def __repr__(self):
        return f"<vantrel.Run status {self.status}, {self.data_path}>"


def prepare(deck_or_path, workdir, name):
    """Writes a deck (or places an input file) for a run; returns (cwd, input arguments, paths).

    The program runs in cwd with names relative to it, so its messages name the files the
    same way wherever it runs.
    """
    if isinstance(deck_or_path, (str, os.PathLike)):
        input_path = os.path.abspath(os.fspath(deck_or_path))
        if not os.path.isfile(input_path):
            raise FileNotFoundError(f"no input file {input_path}")
        cwd = os.path.abspath(workdir) if workdir is not None else os.path.dirname(input_path)
        os.makedirs(cwd, exist_ok=True)
        base = os.path.basename(input_path)
        outputs = output_names(base)
        if os.path.dirname(input_path) == cwd:
            args = [base]
        else:
            args = [input_path, *outputs]
    else:
        if workdir is None:
            workdir = tempfile.mkdtemp(prefix="vantrel-")
        cwd = os.path.abspath(workdir)
        base = f"{name}.in"
        input_path = os.path.join(cwd, base)
        os.makedirs(cwd, exist_ok=True)
        deck_or_path.write(input_path)
        outputs = output_names(base)
        args = [base]
    paths = [input_path] + [os.path.join(cwd, o) for o in outputs]
    return cwd, args, paths


def run(deck_or_path, workdir=None, jobs=None, binary=None, client=None, chunk_sets=None,
        name="run", timeout=None, progress=True):
    """Runs the program on a Deck or an input file and returns a Run.

    A Deck is written to workdir (a new temporary directory when None) as NAME.in; an input
    file is run where it lies, or with its outputs in workdir. A status of 1 raises
    VantrelError with the program's message; failed sets are rows marked failed. With a
    distributed.Client the run is split into chunks of chunk_sets sets on the cluster.
    """
    if client is not None:
        from .distributed import run_distributed

        return run_distributed(deck_or_path, client, workdir=workdir, jobs=jobs, binary=binary,
                               chunk_sets=chunk_sets, name=name, progress=progress)
    if chunk_sets is not None:
        raise ValueError("chunk_sets splits a distributed run: give a client as well")
    program = find_binary(binary)
    cwd, args, paths = prepare(deck_or_path, workdir, name)
    options = [] if jobs is None else [f"--jobs={int(jobs)}"]
    # An argument list, never a shell: no file name or value can become a command.
    completed = subprocess.run([program, *options, "--", *args], cwd=cwd, capture_output=True,
                               stdin=subprocess.DEVNULL, timeout=timeout, check=False)
    result = Run(completed.returncode, _decode(completed.stdout), _decode(completed.stderr),
                 *paths)
    return check(result)


def check(result):
    """Returns the Run, or raises VantrelError when the program did not end normally."""
    if result.status != 0:
        raise VantrelError(program_message(result.status, result.stdout, result.stderr),
                           result.status, result.stdout, result.stderr, result)
    return result
