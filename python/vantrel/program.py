"""What every run of the program shares, here or on a cluster: finding the executable, the
input prepared, the errors, and the Run that comes back with the checks of its files."""

import functools
import os
import re
import shutil
import tempfile
import warnings

try:
    import fcntl
except ImportError:  # Windows
    fcntl = None

from . import process
from .deck import Deck
from .readers import read_dat, read_fs, read_out, read_trc, surface_frame

EXTENSIONS = ("out", "dat", "fs", "trc")
CLOSING = "\nNo More Input Sets.\n\a\a"
_CONSOLE = re.compile(r"For Input Set No\. (\d+) \.\.\.( saved\n)?|Incorrect (.+?) Value\. "
                      r"Ignoring this set\n")


class VantrelError(RuntimeError):
    """The program ended with status 1, could not be run, or left files that are not a run's.

    Carries the program's message and output: status, stdout, stderr and the Run.
    """

    def __init__(self, message, status=None, stdout="", stderr="", run=None):
        super().__init__(message)
        self.status, self.stdout, self.stderr, self.run = status, stdout, stderr, run


class ExecutableNotFound(VantrelError, FileNotFoundError):
    """No vantrel executable: not as argument, not in VANTREL, not on PATH, not installed."""


class RunTimeout(VantrelError, TimeoutError):
    """The run did not finish within its timeout and was stopped; partial lists the files it
    left incomplete."""

    def __init__(self, message, partial=(), **kwargs):
        super().__init__(message, **kwargs)
        self.partial = list(partial)


class VantrelWarning(UserWarning):
    """The program rejected a set that the deck had accepted."""


def _beside_package():
    # An installed package lies in PREFIX/lib/pythonX.Y/site-packages (or python3/dist-packages).
    package = os.path.dirname(os.path.abspath(__file__))
    prefix = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(package))))
    return os.path.join(prefix, "bin", "vantrel")


def find_binary(binary=None) -> str:
    """Returns the path of the vantrel executable.

    The binary argument, else $VANTREL, else vantrel on PATH, else the program installed
    beside the package (PREFIX/bin/vantrel for a package in PREFIX/lib/python...).
    """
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
    beside = _beside_package()
    if os.path.isfile(beside) and os.access(beside, os.X_OK):
        return beside
    raise ExecutableNotFound(
        "cannot find the vantrel executable: no binary argument was given, the VANTREL "
        f"environment variable is not set, there is no vantrel on PATH and none at {beside}")


def output_names(input_name):
    """The report, data, surface and trace names that the program derives from an input name."""
    directory_end = max(input_name.rfind("/"), input_name.rfind("\\")) + 1
    dot = input_name.rfind(".")
    stem = input_name[:dot] if dot >= directory_end else input_name
    return tuple(f"{stem}.{ext}" for ext in EXTENSIONS)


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


class Console:
    """What the console shows of a run: the sets in order, saved or not, the rejected sets
    and the solver's error messages."""

    def __init__(self, stdout, stderr):
        self.numbers, self.saved, self.rejected = [], [], []
        for match in _CONSOLE.finditer(stdout):
            if match.group(1) is not None:
                self.numbers.append(int(match.group(1)))
                self.saved.append(match.group(2) is not None)
            else:
                self.rejected.append({"after_set": len(self.numbers),
                                      "message": match.group(0).rstrip("\n")})
        self.closed = stdout.endswith(CLOSING)
        # Every failure is told once, after "\t\t\n"; warnings do not fail a set.
        messages = [" ".join(m.split()) for m in stderr.split("\t\t\n")[1:]]
        self.errors = [m for m in messages if m and not m.startswith("WARNING")]

    def reasons(self):
        """The error message of every unsaved set, by set number (None when the messages
        cannot be matched to the sets one to one)."""
        unsaved = [n for n, saved in zip(self.numbers, self.saved) if not saved]
        if not self.closed:
            unsaved = unsaved[:len(self.errors)]
        if len(unsaved) != len(self.errors):
            return {n: None for n in unsaved}
        return dict(zip(unsaved, self.errors))


def _count_blocks(path):
    """The report blocks of a .out file, read in pieces so that memory stays small."""
    count, tail, marker = 0, b"", b"\n*****\n"
    with open(path, "rb") as f:
        for piece in iter(lambda: f.read(1 << 24), b""):
            window = tail + piece
            count += window.count(marker)
            tail = window[-(len(marker) - 1):]
    return count


def _count_lines(path):
    count = 0
    with open(path, "rb") as f:
        for piece in iter(lambda: f.read(1 << 24), b""):
            count += piece.count(b"\n")
    return count


class Run:
    """A finished run: status, console text, the output files and their contents.

    data, sets, surfaces and trace are read from the files when first used. deck is the
    input file as the program read it (Deck.read), or None.
    """

    def __init__(self, status, stdout, stderr, input_path, report_path, data_path,
                 surface_path, trace_path, deck=None):
        self.status, self.stdout, self.stderr = status, stdout, stderr
        self.input_path, self.report_path, self.data_path = input_path, report_path, data_path
        self.surface_path = surface_path
        # The program creates the trace file only when a setting line switches tracing on.
        self.trace_path = trace_path if os.path.exists(trace_path) else None
        self.deck = deck
        self.console = Console(stdout, stderr)

    @functools.cached_property
    def printed(self):
        """The data file as the program printed it (read_dat): 6 digits, one row per set."""
        return read_dat(self.data_path)

    @functools.cached_property
    def data(self):
        """One row per set, indexed by set number: the exact inputs, settings and results.

        The columns are the deck's ratios L_h, B_h, L1_L, b_h, h1_h and L1_h (L1_L * L_h,
        as the program computes it), the settings each set ran with, the results qc_kh,
        qci_kh, hf_h and qd_kh (NaN for a failed set), failed, and reason (the solver's
        message for a failed set, else None). Without a deck the inputs are the printed
        ones. The printed values stay in printed.
        """
        import numpy
        import pandas

        printed = self.printed.set_index("set")
        count = len(printed)
        inputs = self._inputs()
        if inputs is None or len(inputs) < count:
            frame = printed[["L_h", "B_h"]].copy()
            frame["L1_L"] = printed["L1_h"] / printed["L_h"]
            frame = frame.join(printed[["b_h", "h1_h", "L1_h"]])
        else:
            frame = inputs.iloc[:count].copy()
            frame.index = printed.index
            frame.insert(5, "L1_h", frame["L1_L"] * frame["L_h"])
        saved = dict(zip(self.console.numbers, self.console.saved))
        unsaved = numpy.array([not saved.get(n, True) for n in printed.index], dtype=bool)
        failed = printed["failed"].to_numpy() | unsaved
        for column in ("qc_kh", "qci_kh", "hf_h", "qd_kh"):
            frame[column] = printed[column].where(~failed)
        frame["failed"] = failed
        reasons = self.console.reasons()
        frame["reason"] = pandas.Series([reasons.get(n) if f else None
                                         for n, f in zip(printed.index, failed)],
                                        index=printed.index, dtype=object)
        return frame

    def _inputs(self):
        """The deck's sets that the program accepted, in the program's order, or None."""
        if self.deck is None:
            return None
        return self.deck.frame().reset_index(drop=True)

    @property
    def rejected(self):
        """The sets the program rejected: after_set (the sets accepted before it), message,
        and line (of the input file) when known."""
        import pandas

        rows = [dict(r) for r in self.console.rejected]
        known = getattr(self.deck, "rejected", [])
        if len(known) == len(rows):
            for row, entry in zip(rows, known):
                row["line"] = entry["line"]
        return pandas.DataFrame(rows, columns=["after_set", "line", "message"])

    @functools.cached_property
    def sets(self):
        """The report, one SetReport per set."""
        inputs = self._inputs()
        points = None if inputs is None else list(inputs["surface_points"])
        return read_out(self.report_path, surface_points=points, cut_last=self._last_unsaved())

    @functools.cached_property
    def surfaces(self):
        """The free surfaces, one Surface per set (empty tables where a set wrote none)."""
        return read_fs(self.surface_path, report=self.sets, cut_last=self._last_unsaved())

    def surface_frame(self):
        """Every free-surface table as one long DataFrame: set, table, x, y."""
        return surface_frame(self.surfaces)

    def to_xarray(self, variables=("qc_kh", "qci_kh", "hf_h", "qd_kh")):
        """The results of a full sweep as an xarray.Dataset over the ratios that vary.

        Needs xarray; raises ValueError when the sets are not a full cartesian product.
        """
        import xarray

        data = self.data
        varying = [n for n in ("L_h", "B_h", "L1_L", "b_h", "h1_h") if data[n].nunique() > 1]
        if not varying:
            raise ValueError("no ratio varies between the sets")
        size = 1
        for name in varying:
            size *= data[name].nunique()
        if size != len(data) or data.duplicated(varying).any():
            raise ValueError(f"the sets are not a full sweep over {', '.join(varying)}: "
                             f"{len(data)} sets for {size} combinations")
        table = data.set_index(varying)[list(variables) + ["failed"]]
        return xarray.Dataset.from_dataframe(table)

    def _last_unsaved(self):
        return bool(self.console.saved) and not self.console.saved[-1]

    @functools.cached_property
    def trace(self):
        """The trace, one Trace per traced set; empty when tracing was never on."""
        return read_trc(self.trace_path) if self.trace_path else []

    @property
    def failed(self):
        """The rows of data of the failed sets."""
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


def _remove_outputs(paths, input_path):
    # Only the run's own output names: an earlier run's files must not pass for this one's.
    # A file whose lock a running vantrel holds is that run's, and stays.
    for path in paths:
        if os.path.abspath(path) != os.path.abspath(input_path) and os.path.isfile(path):
            with open(path, "rb") as f:
                try:
                    if fcntl is not None:
                        fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
                except BlockingIOError:
                    raise VantrelError(f"{path} is being written by another run") from None
                except OSError:
                    pass  # a file system without locks
                os.remove(path)


def prepare(deck_or_path, workdir, name, binary=None):
    """Writes a deck (or places an input file) for a run; returns (cwd, input arguments, paths,
    deck).

    The program runs in cwd with names relative to it, so its messages name the files the
    same way wherever it runs. The run's output files are removed first. deck is the input
    file as the program reads it (Deck.read, with vantrel --check).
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
    elif isinstance(deck_or_path, Deck):
        if workdir is None:
            workdir = tempfile.mkdtemp(prefix="vantrel-")
        cwd = os.path.abspath(workdir)
        base = f"{name}.in"
        input_path = os.path.join(cwd, base)
        os.makedirs(cwd, exist_ok=True)
        deck_or_path.write(input_path)
        outputs = output_names(base)
        args = [base]
    else:
        raise TypeError(f"run needs a Deck or the path of an input file, not "
                        f"{type(deck_or_path).__name__}")
    deck = Deck.read(input_path, binary)
    if isinstance(deck_or_path, Deck):
        for entry in deck.rejected:
            warnings.warn(f"the program rejects line {entry['line']} of the deck: "
                          f"{entry['message']}", VantrelWarning, stacklevel=3)
    paths = [input_path] + [os.path.join(cwd, o) for o in outputs]
    _remove_outputs(paths[1:], input_path)
    return cwd, args, paths, deck


def timed_out(timeout, stdout, stderr, paths, deck):
    """The RunTimeout of a run stopped at its deadline."""
    result = Run(None, process.decode(stdout), process.decode(stderr), *paths, deck=deck)
    partial = [p for p in paths[1:] if os.path.isfile(p)]
    names = ", ".join(os.path.basename(p) for p in partial) or "none"
    done = sum(result.console.saved)
    return RunTimeout(f"vantrel did not finish within {timeout:g} s and was stopped after "
                      f"{done} saved sets; partial files: {names}", partial, status=None,
                      stdout=result.stdout, stderr=result.stderr, run=result)


def check(result, meter=None):
    """Returns the Run, or raises VantrelError when the program did not end normally or its
    files are not those of the run."""
    if result.status != 0:
        raise VantrelError(program_message(result.status, result.stdout, result.stderr),
                           result.status, result.stdout, result.stderr, result)

    def fail(message):
        raise VantrelError(message, result.status, result.stdout, result.stderr, result)

    console, deck = result.console, result.deck
    if not console.closed:
        fail("vantrel ended with status 0 but without its closing message "
             "'No More Input Sets.': its files are not a finished run's")
    missing = [p for p in (result.report_path, result.data_path, result.surface_path)
               if not os.path.isfile(p)]
    if missing:
        fail(f"vantrel wrote no {', '.join(os.path.basename(p) for p in missing)}")
    if deck is not None and deck.traced != (result.trace_path is not None):
        fail(f"the deck {'traces' if deck.traced else 'does not trace'}, but the run "
             f"{'wrote no' if deck.traced else 'wrote a'} trace file")
    sets = len(console.numbers)
    if deck is not None:
        shown, read = (sets, len(console.rejected)), (len(deck), len(deck.rejected))
        if shown != read:
            fail(f"the console shows {sets} sets and {shown[1]} rejected, vantrel --check "
                 f"reads {read[0]} and {read[1]} in the input")
    rows = _count_lines(result.data_path) - 1
    blocks = _count_blocks(result.report_path)
    if not rows == blocks == sets:
        fail(f"the files do not hold the run's {sets} sets: {rows} data lines, {blocks} "
             f"report blocks")
    if meter is not None:
        meter.update(sets)
    return result
